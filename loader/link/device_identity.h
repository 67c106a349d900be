// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace loader {

// What the last identification learned. Every identification resets it first.
struct DeviceIdentity {
    bool PortOpened = false;
    uint8_t ConnectionLetter = 0;  // 0: no device
    std::string VersionText;       // at most 16 characters
    std::string InfoText;          // at most 32 characters
    uint8_t FirmwareVersion = 0;   // major in the high nibble, minor in the low; 0 unknown
    uint16_t HardwareWord = 0;
    uint8_t BootloaderState = 0;  // 'N' none, 'Y'/'y' installed
    int StatusFlags = 0;
    std::string SuffixText;  // at most 8 characters
};

// Status flag bits.
inline constexpr int kStatusUserBlank = 0x04;  // firmware below 0x60
inline constexpr int kStatusRomBlank = 0x10;

}  // namespace loader
