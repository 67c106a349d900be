// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/file_read.h"

#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace common {

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

constexpr size_t kChunk = 64 * 1024;

}  // namespace

FileReadStatus ReadFileInto(const std::string& path, std::string& contents, int* error) {
    auto fail = [error](FileReadStatus status, int err) {
        if (error != nullptr) {
            *error = err;
        }
        return status;
    };
    // Non-blocking, so that a pipe given as a file reads as empty instead of waiting forever.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        return fail(errno == ENOENT ? FileReadStatus::kMissing : FileReadStatus::kCannotOpen,
                    errno);
    }
    // A folder opens and may read as an empty file; it is no file to read.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        return fail(FileReadStatus::kReadError, errno);
    }
    if (S_ISDIR(st.st_mode)) {
        return fail(FileReadStatus::kFolder, EISDIR);
    }
    std::string out;
    // A regular file's size is known: one allocation. Other files, and a file that grows
    // meanwhile, grow chunk by chunk.
    out.resize(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
    size_t got = 0;
    char probe[512];
    for (;;) {
        // A full buffer is usually the file's end: ask with a small read before growing it by
        // a whole chunk.
        const bool full = got == out.size();
        char* into = full ? probe : out.data() + got;
        const size_t room = full ? sizeof probe : out.size() - got;
        const ssize_t n = ::read(fd.Get(), into, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(FileReadStatus::kReadError, errno);
        }
        if (n == 0) {
            break;
        }
        if (full) {
            out.resize(got + kChunk);
            std::copy(probe, probe + n, out.data() + got);
        }
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    contents = std::move(out);
    if (error != nullptr) {
        *error = 0;
    }
    return FileReadStatus::kOk;
}

std::string UserFileProblem(const std::string& path) {
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    int error = 0;
    struct stat st {};
    char byte = 0;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kDeviceFileCapBytes) {
        return FileTooLargeMessage(path);
    } else if (S_ISREG(st.st_mode) && ::read(fd.Get(), &byte, 1) < 0) {
        error = errno;
    }
    return error == 0 ? std::string() : FileErrorMessage("Cannot read", path, error);
}

bool ExceedsDeviceFileCap(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_size) > kDeviceFileCapBytes;
}

}  // namespace common
