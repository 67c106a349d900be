// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace loader {

// What a failed open of a serial port (its errno) tells the user beyond "could not open".

// This user may not open the device.
bool IsPortPermissionError(int error);

// Another program holds the port: its exclusive open or its lock refused ours.
bool IsPortInUseError(int error);

// Why a port did not open, as a phrase to follow its name: "in use by another program",
// "not a serial device", the system's text for other errors, "cannot be opened" for 0.
std::string PortErrorText(int error);

}  // namespace loader
