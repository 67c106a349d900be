// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/file_bytes.h"

#include "common/file_read.h"

namespace loader {

FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes) {
    switch (common::ReadFileInto(path, bytes)) {
        case common::FileReadStatus::kOk:
            return FileBytesStatus::kOk;
        case common::FileReadStatus::kMissing:
            return FileBytesStatus::kMissing;
        case common::FileReadStatus::kCannotOpen:
            return FileBytesStatus::kCannotOpen;
        case common::FileReadStatus::kFolder:
        case common::FileReadStatus::kReadError:
            break;
    }
    return FileBytesStatus::kReadError;
}

int FileReadError(const std::string& path) {
    // A file past the cap opens and is refused for its size, not read here.
    if (common::ExceedsDeviceFileCap(path)) {
        return 0;
    }
    std::string ignored;
    int error = 0;
    common::ReadFileInto(path, ignored, &error);
    return error;
}

}  // namespace loader
