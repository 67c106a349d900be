/*
 * Reads a whole file into a string with POSIX stat, open and read, and tells whether a regular
 * file is over the device file cap. ReadFileInto sorts out failures before any byte is read: a
 * path that stat cannot see, a folder, or a path that will not open. Only then does it read. The
 * local Descriptor closes the open descriptor on every return. The buffer is sized from stat and
 * then grown by kChunk until read reports the end. The caller's string is replaced only on
 * success.
 */
#include "common/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

FileReadStatus ReadFileInto(const std::string& path, std::string& contents) {
    struct stat st {};
    // Any stat failure, not only a missing file, reports kMissing.
    if (::stat(path.c_str(), &st) != 0) {
        return FileReadStatus::kMissing;
    }
    if (S_ISDIR(st.st_mode)) {
        return FileReadStatus::kFolder;
    }
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        return FileReadStatus::kCannotOpen;
    }
    std::string out;
    // A regular file's size is known: one allocation. Other files grow chunk by chunk.
    out.resize(S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0);
    size_t got = 0;
    for (;;) {
        // Grows by 64 KiB when full; a regular file read to its exact size grows once more and
        // then reads 0.
        if (got == out.size()) {
            out.resize(out.size() + kChunk);
        }
        const ssize_t n = ::read(fd.Get(), out.data() + got, out.size() - got);
        // A read interrupted by a signal is simply asked again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return FileReadStatus::kReadError;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    // Trims the unused tail of the last chunk.
    out.resize(got);
    contents = std::move(out);
    return FileReadStatus::kOk;
}

bool ExceedsDeviceFileCap(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_size) > kDeviceFileCapBytes;
}

}  // namespace common
