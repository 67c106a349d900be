#pragma once

#include <string>

namespace loader {

enum class FileBytesStatus { kOk, kMissing, kCannotOpen, kReadError };

// Reads a whole device file as bytes. Each reader maps the statuses to its own results.
FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes);

}  // namespace loader
