// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "loader/files/error_number.h"
#include "loader/files/images.h"

namespace loader {

enum class HexReadResult {
    kOk = 0,
    kCannotOpen = 1,  // file missing or cannot be opened
    kReadError = 2,
    kTooLong = 3,  // more than 8191 byte lines
    kNoData = 4,   // not one byte line: nothing to send
    // A line without the download file's form: the file is not a download file, or it was
    // changed on its way (line ends converted, cut short).
    kNotDownloadFile = 5,
};

// Reads a download file (.hex, six bytes a line: '"', two hex digits, '"', CR, LF) into
// hexImage. A UTF-8 byte-order mark before the first line and blank text after the last one
// are ignored; any other line without that form fails the read, so no byte is ever made up
// from a file whose six-byte rhythm was lost. A file without a single byte is a failed read,
// since there is nothing to send. hexImage is changed only on success. Writes no log lines:
// for kNotDownloadFile *problem (when given) says what is wrong, as a phrase to follow
// the file's name ("line 2 ends in LF alone, ...").
HexReadResult ReadHexFile(const std::string& path, UserImage& hexImage,
                          std::string* problem = nullptr);

}  // namespace loader
