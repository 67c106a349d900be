#pragma once

#include <string>

#include "loader/files/images.h"

namespace loader {

enum HexReadResult : int {
    kHexReadOk = 0,
    kHexReadCannotOpen = 1,  // file missing or cannot be opened
    kHexReadError = 2,
    kHexReadTooLong = 3,  // more than 8191 byte lines
    kHexReadNoData = 4,   // not one byte line: nothing to send
};

// Reads a download file (.hex, six bytes a line: '"', two hex digits, '"', CR, LF) into
// hexImage. Chunks that do not hold a quoted number are skipped without notice, as the format
// has always been read. A file without a single byte is a failed read, since there is nothing to
// send. hexImage is changed only on success. Writes no log lines.
int ReadHexFile(const std::string& path, UserImage& hexImage);

}  // namespace loader
