// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/identity_summary.h"

namespace loader {

std::vector<SummaryLine> IdentitySummary(const TargetPanel& panel, const DeviceIdentity& identity) {
    const uint8_t fw = identity.FirmwareVersion;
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
