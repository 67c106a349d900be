// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace loader {

// The arguments as the platform delivered them (program name excluded). Double quotes are
// never part of an argument, so a caller that passes the quoted path as one argument is
// understood as well as one that passes the bare path.
std::vector<std::string> ArgumentsFromArgv(const std::vector<std::string>& argv);

}  // namespace loader
