// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/images.h"
#include "loader/link/device_identity.h"
#include "loader/link/device_result.h"

namespace loader {

// What the loader says around a ROM erase, which differs by the way the device is reached.
struct RomEraseWords {
    const char* question;  // the confirmation
    const char* heading;   // the log's first line
    const char* step;      // the line before the erase; empty for none
    const char* complete;
    const char* failed;
};

// The device operations, whichever way the device is reached: the serial line or the USB HID
// keyboard interface. Each returns the one result shape; the numbers are the operations' own.
class DeviceLink {
public:
    virtual ~DeviceLink() = default;

    // Contacts the device and fills what the contact learns (the serial link: everything; the
    // HID link: the connection letter). Succeeds when a device answered.
    virtual DeviceResult Identify(DeviceIdentity& identity) = 0;
    // The version data the contact did not bring (the HID status report); the serial link
    // has it already.
    virtual DeviceResult ReadVersion(DeviceIdentity& identity) = 0;

    // Whether this link sends device files at all: success, or its refusal in the words the
    // user is shown. Asked before a download begins.
    virtual DeviceResult CanDownload() const { return {}; }
    virtual DeviceResult DownloadUserImage(common::ProgressLog& log, const uint8_t* image,
                                           int length) = 0;
    virtual DeviceResult DownloadRom(common::ProgressLog& log, const RomImage& rom,
                                     uint8_t firmwareVersion) = 0;
    virtual DeviceResult UpgradeFirmware(common::ProgressLog& log, const UpgradeImage& image,
                                         DeviceIdentity& identity) = 0;
    virtual DeviceResult TransferScanner(common::ProgressLog& log, const ScannerBlock& block) = 0;

    virtual DeviceResult EraseRom(uint8_t firmwareVersion) = 0;
    virtual const RomEraseWords& EraseRomWords() const = 0;
    virtual DeviceResult EraseUser() = 0;
};

}  // namespace loader
