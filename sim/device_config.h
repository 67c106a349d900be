// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// What the simulated device reports about itself. Everything here is the device's own
// business; the defaults describe a current keypad on a virtual COM port.
struct DeviceConfig {
    // Connection type letter (R, U, V, X). From firmware 0x60 on its case follows the user
    // area (lower case when programmed) unless exactLetter is set.
    char letter = 'U';
    bool exactLetter = false;
    std::string versionText = "BRONTEL SIM V6.2";  // sent as 16 bytes, zero padded
    std::string infoText = "Simulated keypad";     // sent as it is, at most 32 bytes
    std::string suffixText = "SIM-0001";           // sent as 8 bytes, space padded
    uint8_t firmwareVersion = 0x62;
    uint16_t hardwareWord = 0x0001;
    char bootloaderState = 'Y';  // 'Y'/'y': installed, enter-bootloader is accepted
    uint8_t bootloaderVersion = 0x12;
    // Power on in the bootloader, as a device left there by a broken upgrade; a restart
    // starts the application.
    bool startInBootloader = false;
    // Empty: "Bootloader vM.N0" made from bootloaderVersion.
    std::string bootloaderText;
    // The reply to the status command; empty: computed from the memories.
    std::optional<int> statusFlags;
    // The line speed after power-on and after every restart.
    int baudRate = 9600;
    // A byte received at another line speed than the device's is lost, as on a real line.
    bool strictSpeed = true;
    // A command left incomplete, or an echo-mode transfer, that stalls for longer than this
    // is abandoned, so a loader that gave up half-way does not leave the device deaf (0: never).
    int abandonMs = 3000;
};

}  // namespace sim
