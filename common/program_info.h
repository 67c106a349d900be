// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace common {

// The tool set's version, as the build was configured ("6.0.0").
const char* ProgramVersion();

// "NAME VERSION": what every program prints for --version.
std::string VersionLine(const std::string& program);

// The window programs look at their arguments before a display is needed: --help (or -h)
// prints usage, --version prints the version line, both on stdout. Returns the exit status
// when one of them was given, nothing otherwise.
std::optional<int> HandleInfoOptions(int argc, char** argv, const std::string& program,
                                     const std::string& usage);

}  // namespace common
