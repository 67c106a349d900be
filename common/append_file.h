// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace common {

// Opens a file for appending, creating it when missing, as a C runtime descriptor for
// read(), write(), lseek() and close(): binary (a line ends in LF alone, on every system),
// not handed to child programs. -1 with errno set when it cannot be opened.
int OpenForAppending(const std::string& path);

}  // namespace common
