// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// What a device can do, by its firmware version byte (major version in the high four bits,
// minor in the low four: 0x40 is v4.0, 0x56 v5.60, 0x62 v6.20). Every comparison of a version
// byte with a fixed limit goes through one of these, so that each limit is named once.
namespace loader {

// v4.0: the erase commands, the ROM download, the USB host mode setting, and the B command
// that ends an identification.
constexpr bool CanErase(uint8_t firmware) {
    return firmware >= 0x40;
}
constexpr bool CanDownloadRom(uint8_t firmware) {
    return firmware >= 0x40;
}
constexpr bool HasUsbHostMode(uint8_t firmware) {
    return firmware >= 0x40;
}
constexpr bool EndsIdentifyWithB(uint8_t firmware) {
    return firmware >= 0x40;
}

// v5.0: the ROM blank bit of the status flags means something.
constexpr bool ReportsRomBlank(uint8_t firmware) {
    return firmware >= 0x50;
}

// v5.60: the USB CDC virtual COM mode.
constexpr bool HasCdcMode(uint8_t firmware) {
    return firmware >= 0x56;
}

// v6.0: the hardware generation with the high flash layout (ROM settings from 0xE200), the
// user area state in the case of the connection letter, and the suffix text. An upgrade
// image's version byte is compared the same way: it must match the device's generation.
constexpr bool IsV6Hardware(uint8_t firmware) {
    return firmware >= 0x60;
}

// v6.20: the settings of an attached scanner.
constexpr bool CanConfigureScanner(uint8_t firmware) {
    return firmware >= 0x62;
}

// While the bootloader runs the version byte is the bootloader's own.
// v1.0 (0x10 or lower) takes only upgrade images for the hardware before v6.
constexpr bool IsFirstBootloader(uint8_t bootloader) {
    return bootloader <= 0x10;
}
// v1.20: can program images with data above 0x7DFF.
constexpr bool CanProgramHighImage(uint8_t bootloader) {
    return bootloader >= 0x12;
}

}  // namespace loader
