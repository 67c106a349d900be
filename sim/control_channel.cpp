// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/control_channel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

ControlChannel::~ControlChannel() {
    Close();
}

bool ControlChannel::Open(const std::string& path, std::string& error) {
    struct stat st {};
    // lstat does not follow a symbolic link, so only a real pipe at path is reused.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISFIFO(st.st_mode)) {
            error = path + " exists and is not a named pipe";
            return false;
        }
    } else if (mkfifo(path.c_str(), 0600) != 0) {
        error = "cannot make the control pipe " + path + ": " + std::strerror(errno);
        return false;
    }
    // The read end is opened first, because a non-blocking open for writing fails while a FIFO has
    // no reader; the writer is opened only if the reader was.
    readFd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    keepOpenFd_ = readFd_ < 0 ? -1 : open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (readFd_ < 0 || keepOpenFd_ < 0) {
        error = "cannot open the control pipe " + path + ": " + std::strerror(errno);
        Close();
        unlink(path.c_str());
        return false;
    }
    path_ = path;
    return true;
}

void ControlChannel::Close() {
    // Both descriptors and path_ are reset, so a second Close, or a Close after a failed Open,
    // unlinks nothing.
    for (int* fd : {&readFd_, &keepOpenFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    if (!path_.empty()) {
        unlink(path_.c_str());
        path_.clear();
    }
}

std::vector<std::string> ControlChannel::TakeLines() {
    char buffer[512];
    ssize_t n;
    // Drains everything readable; because this process holds its own writer, an empty pipe gives
    // EAGAIN rather than end of file.
    while (readFd_ >= 0 && (n = read(readFd_, buffer, sizeof buffer)) > 0) {
        partial_.append(buffer, static_cast<size_t>(n));
    }
    std::vector<std::string> lines;
    // An unfinished tail stays in partial_ for the next call: "unplug \r\nke" gives "unplug" and
    // keeps "ke".
    for (size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        std::string line = partial_.substr(0, end);
        partial_.erase(0, end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.find_first_not_of(' ') != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace sim
