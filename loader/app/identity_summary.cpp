// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/identity_summary.h"

#include "loader/link/firmware_capabilities.h"

namespace loader {

std::string UserMemoryState(const DeviceIdentity& identity) {
    // On this hardware the state comes from bit 0x20 of the letter, which is the ASCII case bit:
    // 'K' (0x4B) reads Blank and 'k' (0x6B) reads Programmed.
    if (IsV6Hardware(identity.FirmwareVersion)) {
        // The letter turns lower case once the user area is programmed.
        return (identity.ConnectionLetter & 0x20) != 0 ? "Programmed" : "Blank";
    }
    return (identity.StatusFlags & kStatusUserBlank) != 0 ? "Blank" : "Unknown";
}

std::vector<SummaryLine> IdentitySummary(const TargetPanel& panel, const DeviceIdentity& identity) {
    const uint8_t fw = identity.FirmwareVersion;
    // The byte holds the major version in its high nibble and the minor in its low one, so 0x23
    // shows as "v2.3" followed by the panel's firmware text; 0 shows as "unknown".
    const std::string firmware = fw == 0 ? "unknown"
                                         : "v" + std::to_string(fw >> 4) + "." +
                                               std::to_string(fw & 0x0F) + " (" +
                                               panel.Text(Box::kFirmware) + ")";
    return {
        {"Version", panel.Text(Box::kBrontel)},
        {"Connection type", ConnectionTypeName(identity.ConnectionLetter)},
        {"Firmware", firmware},
        {"User memory", panel.Text(Box::kNv)},
    };
}

}  // namespace loader
