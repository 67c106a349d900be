// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loader/link/device_link.h"
#include "loader/link/serial_transport.h"

namespace loader {

// The device on the serial line: every operation, each opening and closing the port.
class SerialDeviceLink : public DeviceLink {
public:
    explicit SerialDeviceLink(SerialTransport& transport) : transport_(transport) {}

    DeviceResult Identify(DeviceIdentity& identity) override;
    DeviceResult ReadVersion(DeviceIdentity& identity) override;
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
    // A port that did not open: the port as named and the system's words for why.
    DeviceResult Explained(DeviceResult result) const;

    SerialTransport& transport_;
};

}  // namespace loader
