#include "loader/files/file_bytes.h"

#include <sys/stat.h>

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

}  // namespace loader
