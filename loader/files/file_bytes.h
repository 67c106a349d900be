// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace loader {

enum class FileBytesStatus { kOk, kMissing, kCannotOpen, kReadError };

// Reads a whole device file as bytes. Each reader maps the statuses to its own results.
FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes);

// Why path cannot be read as a file: the system's error number (ENOENT, EACCES, EISDIR...),
// or 0 when it opens and reads.
int FileReadError(const std::string& path);

}  // namespace loader
