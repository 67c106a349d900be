// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "loader/link/hid_backend.h"

namespace loader {

// The device's 6-byte status feature report: report id, firmware version byte, hardware word
// (high byte first), bootloader flag byte, memory flag byte.
struct HidStatusReport {
    HidReport bytes{};

    uint8_t FirmwareVersion() const { return bytes[1]; }
    uint16_t HardwareWord() const { return static_cast<uint16_t>(bytes[2] * 256 + bytes[3]); }
    bool BootloaderInstalled() const { return (bytes[4] & 0x80) != 0; }
    bool UserAreaBlank() const { return (bytes[5] & 0x04) != 0; }
};

}  // namespace loader
