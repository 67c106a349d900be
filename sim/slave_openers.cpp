// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/slave_openers.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sim {

SlaveOpeners::~SlaveOpeners() {
    Stop();
}

bool SlaveOpeners::Start(const std::string& slavePath, std::string& error) {
    // Stopping first lets a second Start reuse the object without leaking descriptors, and it
    // resets the count.
    Stop();
    // Opened before any host, so the watch below does not count it.
    slave_ = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Non-blocking, so TakeEvents' read loop ends when the queue is empty.
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (slave_ < 0 || inotify_ < 0 ||
        inotify_add_watch(inotify_, slavePath.c_str(),
                          IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        error = "cannot watch " + slavePath + ": " + std::strerror(errno);
        // Closes whichever of the two descriptors did open.
        Stop();
        return false;
    }
    return true;
}

void SlaveOpeners::Stop() {
    for (int* fd : {&slave_, &inotify_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    openers_ = 0;
}

bool SlaveOpeners::TakeEvents() {
    alignas(inotify_event) char buffer[4096];
    bool lastGone = false;
    for (;;) {
        const ssize_t n = read(inotify_, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_OPEN) {
                ++openers_;
            } else if ((event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) && openers_ > 0) {
                lastGone = --openers_ == 0;
            }
            // Each event is followed by len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Both conditions are needed. An open, close, open in one batch sets lastGone, yet a host
    // still holds the slave (openers_ is 1).
    if (lastGone && openers_ == 0) {
        ioctl(slave_, TIOCNXCL);
        return true;
    }
    return false;
}

}  // namespace sim
