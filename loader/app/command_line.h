// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace loader {

// Splits a command line at blanks (spaces and control characters); a stretch in double
// quotes may hold blanks, and the quotes are not part of the argument.
std::vector<std::string> SplitCommandLine(std::string_view text);

// The arguments as the platform delivered them (program name excluded). Double quotes are
// never part of an argument, so a caller that passes the quoted path as one argument is
// understood as well as one that passes the bare path.
std::vector<std::string> ArgumentsFromArgv(const std::vector<std::string>& argv);

}  // namespace loader
