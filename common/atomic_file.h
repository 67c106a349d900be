#pragma once

#include <string>

namespace common {

// Reads a whole file as bytes. Returns false when it cannot be opened or read, or is a folder.
bool ReadWholeFile(const std::string& path, std::string& contents);

// Replaces a file with new contents: writes a temporary file beside it, flushes it to disk
// and renames it over the old one, so a failure never leaves a half-written file behind.
// Throws std::system_error naming the file when the platform refuses.
void WriteFileAtomically(const std::string& path, const std::string& contents);

}  // namespace common
