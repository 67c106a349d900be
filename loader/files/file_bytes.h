#pragma once

#include <string>

namespace loader {

enum class FileBytesStatus { kOk, kMissing, kCannotOpen, kReadError };

// Reads a whole device file as bytes. Each reader maps the statuses to its own results. On
// failure *error (when given) receives the platform's error number.
FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes, int* error = nullptr);

// The platform's reason why path cannot be read as a file ("No such file or directory", "Is
// a directory"); empty when it can be opened for reading.
std::string FileAccessProblem(const std::string& path);

}  // namespace loader
