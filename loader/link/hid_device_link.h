// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loader/link/device_link.h"
#include "loader/link/hid_link.h"

namespace loader {

// The device in its USB keyboard mode: found, its status read, and the two erases. It takes
// no downloads, and says so (CanDownload) before one begins.
class HidDeviceLink : public DeviceLink {
public:
    explicit HidDeviceLink(HidLink& hid) : hid_(hid) {}

    DeviceResult Identify(DeviceIdentity& identity) override;
    DeviceResult ReadVersion(DeviceIdentity& identity) override;
    DeviceResult CanDownload() const override;
    DeviceResult DownloadUserImage(common::ProgressLog& log, const uint8_t* image,
                                   int length) override;
    DeviceResult DownloadRom(common::ProgressLog& log, const RomImage& rom,
                             uint8_t firmwareVersion) override;
    DeviceResult UpgradeFirmware(common::ProgressLog& log, const UpgradeImage& image,
                                 DeviceIdentity& identity) override;
    DeviceResult TransferScanner(common::ProgressLog& log, const ScannerBlock& block) override;
    DeviceResult EraseRom(uint8_t firmwareVersion) override;
    const RomEraseWords& EraseRomWords() const override;
    DeviceResult EraseUser() override;

private:
    HidLink& hid_;
};

}  // namespace loader
