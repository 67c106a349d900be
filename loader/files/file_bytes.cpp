#include "loader/files/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace loader {

FileBytesStatus ReadFileBytes(const std::string& path, std::string& bytes, int* error) {
    auto fail = [error](FileBytesStatus status) {
        if (error != nullptr) {
            *error = errno;
        }
        return status;
    };
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return fail(FileBytesStatus::kMissing);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        return fail(FileBytesStatus::kCannotOpen);
    }
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        out.append(buffer, n);
    }
    if (std::ferror(file.get()) != 0) {
        return fail(FileBytesStatus::kReadError);
    }
    bytes = std::move(out);
    return FileBytesStatus::kOk;
}

std::string FileAccessProblem(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return std::strerror(EISDIR);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    std::fclose(file);
    return {};
}

}  // namespace loader
