// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loader/app/target_panel.h"
#include "loader/link/device_identity.h"

namespace loader {

// The connection type an identification letter stands for ("RS232", "USB HID"...), as the
// panel shows it after "Connection type = "; "unknown" for any other letter.
std::string ConnectionTypeName(uint8_t letter);

// The user memory's state as the panel shows it: "Programmed", "Blank" or "Unknown".
std::string UserMemoryState(const DeviceIdentity& identity);

struct SummaryLine {
    std::string name;
    std::string value;
};

// What an identification found, one line each: the version text, the connection type, the
// firmware version and the user memory state, as the window's panel shows them.
std::vector<SummaryLine> IdentitySummary(const TargetPanel& panel, const DeviceIdentity& identity);

}  // namespace loader
