#include "sim/control_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

namespace {

// A line longer than this is no command; it is dropped rather than kept growing.
constexpr size_t kMaxLine = 4096;

}  // namespace

ControlChannel::~ControlChannel() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(path_.c_str());
    }
}

bool ControlChannel::Open(const std::string& path, std::string& error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            error = path + " exists and is not a named pipe";
            return false;
        }
    } else if (mkfifo(path.c_str(), 0600) != 0) {
        error = "cannot make the control pipe " + path + ": " + std::strerror(errno);
        return false;
    }
    // Read and write: the pipe never reports end of file when a writer closes.
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error = "cannot open the control pipe " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    return true;
}

std::vector<std::string> ControlChannel::ReadLines() {
    std::vector<std::string> lines;
    char buffer[512];
    for (;;) {
        ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!partial_.empty() && partial_.back() == '\r') {
                    partial_.pop_back();
                }
                lines.push_back(std::move(partial_));
                partial_.clear();
            } else if (partial_.size() < kMaxLine) {
                partial_ += c;
            }
        }
    }
    return lines;
}

}  // namespace sim
