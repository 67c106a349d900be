// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "loader/link/port_open_error.h"
#include "loader/link/port_watch.h"

namespace loader {

void PortWatch::Stop() {
    if (fd_ >= 0) {
        close(fd_);
    }
    fd_ = -1;
    gone_ = false;
}

// Held open without a lock and without exclusive mode: the system hangs up a descriptor whose
// device goes, so an unplug is seen however quickly another keypad follows.
void PortWatch::Start(const std::string& path) {
    Stop();
    path_ = path;
    fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        gone_ = ClassifyPortError(errno) == PortState::kMissing;
        return;
    }
    // The modem lines stay as the loader leaves them: DTR and RTS off.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &lines);
}

bool PortWatch::Gone() {
    if (gone_) {
        return true;
    }
    if (fd_ >= 0) {
        pollfd watched{fd_, 0, 0};
        if (poll(&watched, 1, 0) > 0 && (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            gone_ = true;
            return true;
        }
        struct stat held {
        }, now{};
        if (fstat(fd_, &held) == 0 &&
            (stat(path_.c_str(), &now) != 0 || now.st_rdev != held.st_rdev)) {
            gone_ = true;  // the node vanished, or its name leads to another device now
        }
    } else if (access(path_.c_str(), F_OK) != 0) {
        gone_ = true;
    }
    return gone_;
}

}  // namespace loader
