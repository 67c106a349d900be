#pragma once

#include <string>

namespace loader {

// What a failed open of a serial port (its errno) tells the user beyond "could not open".

// This user may not open the device.
bool IsPortPermissionError(int error);

// Another program holds the port: its exclusive open or its lock refused ours.
bool IsPortInUseError(int error);

// "PATH is in use by another program"
std::string PortInUseText(const std::string& path);

}  // namespace loader
