// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"

#include <cstring>

#include "common/file_read.h"

namespace common {

// generic_category keeps err as an errno value for code(), while what() returns the prepared
// message.
FileError::FileError(int err, std::string message)
    : std::system_error(err, std::generic_category()), message_(std::move(message)) {}

std::string FileErrorMessage(const std::string& action, const std::string& path, int err) {
    return action + " \"" + path + "\": " + std::strerror(err);
}

bool ReadWholeFile(const std::string& path, std::string& contents, int* error) {
    // Any status other than kOk counts as failure, and error is passed straight through to
    // ReadFileInto.
    return ReadFileInto(path, contents, error) == FileReadStatus::kOk;
}

void WriteFileAtomically(const std::string& path, const std::string& contents) {
    // A single file takes the same temporary-file and rename path as a group.
    WriteFilesAtomically({{path, contents}});
}

}  // namespace common
