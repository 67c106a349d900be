// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace common {

// Whether two path texts name the same file as this system compares names: exactly on
// POSIX, without regard to the case of ASCII letters on Windows.
bool SamePathText(const std::string& a, const std::string& b);

}  // namespace common
