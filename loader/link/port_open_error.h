// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace loader {

// Whether a port opens for this user, from the errno of its open (0: it opened): the one
// state for every program that opens one, the loader, kavlo-cli, the search, the station, the
// set-up check, the port setter and the testers.
enum class PortState {
    kFree,          // it opens
    kBusy,          // another program holds it (its exclusive open or its lock)
    kNoPermission,  // this user may not open it
    kMissing,       // no device there (no node, or a node without hardware behind it)
    kNotSerial,     // opens, but is no serial device
    kFailed,        // any other reason
};

PortState ClassifyPortError(int error);

// "free", "busy", "no permission", "missing", "not a serial device", "error".
const char* PortStateName(PortState state);

// This user may not open the device.
inline bool IsPortPermissionError(int error) {
    return ClassifyPortError(error) == PortState::kNoPermission;
}

// Another program holds the port: its exclusive open or its lock refused ours.
inline bool IsPortInUseError(int error) {
    return ClassifyPortError(error) == PortState::kBusy;
}

// The words for a port that another program holds.
inline constexpr const char* kPortInUseText = "in use by another program";

// Why a port did not open, as a phrase to follow its name: "in use by another program",
// "not a serial device", the system's text for other errors, "cannot be opened" for 0.
std::string PortErrorText(int error);

}  // namespace loader
