// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_interrupt.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

namespace loader {

namespace {

// A handful of slots is plenty: a command has one port open at a time.
constexpr int kSlots = 8;
// Each slot holds -1 when free. The slots are atomic so that the handler can claim descriptors
// while ordinary code registers them.
std::atomic<int> openPorts[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};

// Only async-signal-safe calls here.
void OnInterrupt(int signal) {
    bool released = false;
    for (std::atomic<int>& slot : openPorts) {
        // Exchanging the slot with -1 claims each descriptor once, so no descriptor is cleared or
        // closed twice.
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
    // _exit skips exit handlers. SIGINT (2) gives status 130.
    _exit(128 + signal);
}

}  // namespace

void RegisterOpenPort(int fd) {
    for (std::atomic<int>& slot : openPorts) {
        int expected = -1;
        // Takes the first free slot. With all eight slots taken, the descriptor is not tracked.
        if (slot.compare_exchange_strong(expected, fd)) {
            return;
        }
    }
}

void UnregisterOpenPort(int fd) {
    for (std::atomic<int>& slot : openPorts) {
        int expected = fd;
        // Frees only the first slot holding fd. An unknown fd is ignored.
        if (slot.compare_exchange_strong(expected, -1)) {
            return;
        }
    }
}

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Both signals are blocked while the handler runs, so a second signal cannot interrupt the
    // first halfway through.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (int signal : {SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace loader
