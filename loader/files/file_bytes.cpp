#include "loader/files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <memory>

namespace loader {

FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return FileBytesStatus::kMissing;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        return FileBytesStatus::kCannotOpen;
    }
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        out.append(buffer, n);
    }
    if (std::ferror(file.get()) != 0) {
        return FileBytesStatus::kReadError;
    }
    bytes = std::move(out);
    return FileBytesStatus::kOk;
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
