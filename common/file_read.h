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

// What UserFileProblem says of a file over kDeviceFileCapBytes.
inline std::string FileTooLargeMessage(const std::string& path) {
    return "Cannot read \"" + path + "\": the file is larger than " +
           std::string(kDeviceFileCapText) + ", more than any Brontel file can be; it was not read";
}

// Why a user's file (a device file, a definition, its text form) cannot be read, before a
// byte of it is: "Cannot read \"PATH\": " and the system's reason (No such file or directory,
// Permission denied, Is a directory), or its size over kDeviceFileCapBytes. Empty when it
// opens and reads. Every command that takes such a file asks this first.
std::string UserFileProblem(const std::string& path);

}  // namespace common
