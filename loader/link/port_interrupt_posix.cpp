// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_interrupt.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace loader {

namespace {

// A handful of slots is plenty: a command has one port open at a time.
constexpr int kSlots = 8;
std::atomic<int> openPorts[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

// The text to append, prepared outside the handler, which may only copy bytes out.
constexpr size_t kAppendPathMax = 4096;
constexpr size_t kAppendTextMax = 16384;
char appendPath[kAppendPathMax];
char appendText[kAppendTextMax];
size_t appendSize = 0;
volatile sig_atomic_t appendReady = 0;

// Only async-signal-safe calls here.
void OnInterrupt(int signal) {
    if (appendReady != 0) {
        const int fd = open(appendPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            [[maybe_unused]] ssize_t n = write(fd, appendText, appendSize);
            close(fd);
        }
    }
    bool released = false;
    for (std::atomic<int>& slot : openPorts) {
        const int fd = slot.exchange(-1);
        if (fd >= 0) {
            ioctl(fd, TIOCNXCL);
            close(fd);
            released = true;
        }
    }
    if (released) {
        static constexpr char kLine[] = "\r\n...Transfer interrupted.\n";
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    }
    _exit(128 + signal);
}

}  // namespace

void RegisterOpenPort(int fd) {
    for (std::atomic<int>& slot : openPorts) {
        int expected = -1;
        if (slot.compare_exchange_strong(expected, fd)) {
            return;
        }
    }
}

void UnregisterOpenPort(int fd) {
    for (std::atomic<int>& slot : openPorts) {
        int expected = fd;
        if (slot.compare_exchange_strong(expected, -1)) {
            return;
        }
    }
}

void SetInterruptAppend(const std::string& path, const std::string& text) {
    appendReady = 0;
    if (path.size() >= kAppendPathMax || text.size() > kAppendTextMax) {
        return;
    }
    path.copy(appendPath, path.size());
    appendPath[path.size()] = '\0';
    text.copy(appendText, text.size());
    appendSize = text.size();
    appendReady = 1;
}

void ClearInterruptAppend() {
    appendReady = 0;
}

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int signal : {SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace loader
