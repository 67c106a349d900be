// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    struct stat st {};
    char byte = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (S_ISREG(st.st_mode) && read(fd, &byte, 1) < 0) {
        error = errno;
    }
    close(fd);
    return error;
}

}  // namespace loader
