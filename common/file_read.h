// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace common {

enum class FileReadStatus { kOk, kMissing, kCannotOpen, kFolder, kReadError };

// Reads a whole file as bytes into contents (left unchanged on failure). The memory for the
// file's size is taken once, so a read needs no more than the file itself; a file that grows
// meanwhile is still read to its end. A pipe given as a file reads what is there without
// waiting for more. error (when given) tells why a read failed, as an errno value (EISDIR for
// a folder).
FileReadStatus ReadFileInto(const std::string& path, std::string& contents, int* error = nullptr);

// No device or definition file (.hex .ckd .rom .upg .scn) comes anywhere near this size; a
// bigger one is refused before it is read.
inline constexpr uint64_t kDeviceFileCapBytes = 16 * 1024 * 1024;
inline constexpr const char* kDeviceFileCapText = "16 MB";

// True for a regular file larger than kDeviceFileCapBytes.
bool ExceedsDeviceFileCap(const std::string& path);

}  // namespace common
