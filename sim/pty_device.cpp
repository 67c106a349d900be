// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/pty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

constexpr int64_t kBitsPerByte = 10;
// The device holds the slave open itself (SlaveOpeners), so the master reports no hang-up
// while no host has the line. Only if it could not would the master report one at once on
// every poll; the device then looks again this often.
constexpr int kClosedPollMs = 2;

int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct SpeedCode {
    speed_t code;
    int baud;
};
constexpr std::array<SpeedCode, 13> kSpeeds = {{{B1200, 1200},
                                                {B2400, 2400},
                                                {B4800, 4800},
                                                {B9600, 9600},
                                                {B19200, 19200},
                                                {B38400, 38400},
                                                {B57600, 57600},
                                                {B115200, 115200},
                                                {B230400, 230400},
                                                {B300, 300},
                                                {B600, 600},
                                                {B1800, 1800},
                                                {B460800, 460800}}};

int BaudOf(speed_t code) {
    for (const SpeedCode& s : kSpeeds) {
        if (s.code == code) {
            return s.baud;
        }
    }
    return 0;
}

speed_t CodeOf(int baud) {
    for (const SpeedCode& s : kSpeeds) {
        if (s.baud == baud) {
            return s.code;
        }
    }
    return B9600;
}

}  // namespace

PtyDevice::PtyDevice(DeviceModel& device) : device_(device) {}

PtyDevice::~PtyDevice() {
    if (master_ >= 0) {
        close(master_);
    }
}

bool PtyDevice::Open(std::string& error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("cannot create a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    char name[256];
    if (ptsname_r(master_, name, sizeof name) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    slavePath_ = name;
    int on = 1;
    if (ioctl(master_, TIOCPKT, &on) != 0) {
        error = std::string("cannot set packet mode: ") + std::strerror(errno);
        return false;
    }
    // Raw at the device's speed, so a host that only opens the line hears it unchanged.
    termios tio{};
    if (tcgetattr(master_, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, CodeOf(device_.Baud()));
        cfsetospeed(&tio, CodeOf(device_.Baud()));
        tcsetattr(master_, TCSANOW, &tio);
    }
    int flags = fcntl(master_, F_GETFL);
    fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    std::string watchError;
    if (!openers_.Start(slavePath_, watchError) && trace_ != nullptr) {
        // Everything else works; only a host killed in exclusive mode leaves the port busy.
        *trace_ << "* " << watchError << std::endl;
    }
    return true;
}

int PtyDevice::HostBaud() const {
    termios tio{};
    if (tcgetattr(master_, &tio) != 0) {
        return 0;
    }
    return BaudOf(cfgetospeed(&tio));
}

void PtyDevice::Trace(const char* what, const uint8_t* data, size_t count) {
    if (trace_ == nullptr || count == 0) {
        return;
    }
    std::string line = what;
    char hex[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", data[i]);
        line += hex;
    }
    *trace_ << line << std::endl;
}

void PtyDevice::Schedule(int64_t nowUs) {
    const int64_t byteUs = (kBitsPerByte * 1000000 + device_.Baud() - 1) / device_.Baud();
    for (const DeviceModel::Chunk& chunk : device_.TakeOutput()) {
        int64_t at = std::max(nowUs, lineFreeUs_) + int64_t{chunk.pauseBeforeMs} * 1000;
        for (uint8_t byte : chunk.bytes) {
            at += byteUs;
            pending_.push_back({at, byte});
        }
        lineFreeUs_ = at;
    }
}

bool PtyDevice::SendDue(int64_t nowUs) {
    std::vector<uint8_t> due;
    while (!pending_.empty() && pending_.front().atUs <= nowUs) {
        due.push_back(pending_.front().byte);
        pending_.pop_front();
    }
    size_t done = 0;
    while (done < due.size()) {
        ssize_t n = write(master_, due.data() + done, due.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // no room or no reader: the bytes are lost, as on a line nobody reads
        }
        done += static_cast<size_t>(n);
    }
    Trace("<", due.data(), done);
    return !due.empty();
}

void PtyDevice::HandlePacket(const uint8_t* data, int count, int64_t nowUs) {
    if (count <= 0) {
        return;
    }
    if (data[0] != TIOCPKT_DATA) {
        // The host purged its receive queue: it (re)opened the line.
        if (data[0] & TIOCPKT_FLUSHREAD) {
            if (trace_ != nullptr) {
                *trace_ << "* host purged at " << HostBaud() << " baud" << std::endl;
            }
            device_.LineOpened(HostBaud());
            Schedule(nowUs);
        }
        return;
    }
    const uint8_t* bytes = data + 1;
    const int n = count - 1;
    Trace(">", bytes, static_cast<size_t>(n));
    if (device_.Config().strictSpeed && HostBaud() != device_.Baud()) {
        return;  // at another speed the device hears only noise
    }
    const int64_t nowMs = nowUs / 1000;
    for (int i = 0; i < n && !device_.HungUp(); ++i) {
        device_.Receive(bytes[i], nowMs);
        Schedule(nowUs);
    }
}

void PtyDevice::HangUp() {
    pending_.clear();
    openers_.Stop();  // its descriptor of the slave would keep the line up
    close(master_);
    master_ = -1;
}

void PtyDevice::Unplug() {
    if (master_ < 0) {
        return;
    }
    if (trace_ != nullptr) {
        *trace_ << "* unplugged" << std::endl;
    }
    HangUp();
    slavePath_.clear();
    lineFreeUs_ = 0;
    hostGone_ = false;
    device_.Unplug();
}

bool PtyDevice::PlugIn(std::string& error) {
    if (master_ >= 0) {
        return true;
    }
    device_.PlugIn();
    if (!Open(error)) {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
        return false;
    }
    if (trace_ != nullptr) {
        *trace_ << "* plugged in at " << slavePath_ << std::endl;
    }
    return true;
}

// No host has the line open: what was under way is lost.
void PtyDevice::HostGone() {
    if (!hostGone_ && trace_ != nullptr) {
        *trace_ << "* host closed the line" << std::endl;
    }
    hostGone_ = true;
    pending_.clear();
}

void PtyDevice::Busy(int64_t nowUs) {
    busyUs_ = nowUs;
    quietDue_ = true;
}

// Runs the quiet hook when its time has come; otherwise how long poll may sleep before it
// comes (-1: no hook is due).
int PtyDevice::QuietTimeoutMs(int64_t nowUs) {
    if (!quietHook_ || !quietDue_ || !pending_.empty()) {
        return -1;
    }
    const int64_t dueUs = busyUs_ + int64_t{quietAfterMs_} * 1000;
    if (nowUs < dueUs) {
        return static_cast<int>((dueUs - nowUs + 999) / 1000);
    }
    quietDue_ = false;
    quietHook_();
    return -1;
}

PtyDevice::StopReason PtyDevice::Run(int stopFd, const std::vector<Watch>& watches) {
    std::array<uint8_t, 4096> buffer;
    std::vector<pollfd> fds;
    for (;;) {
        const int64_t now = NowUs();
        // Sleep until a byte, a reply's time, an open or close of the slave, a watch or a
        // signal; nothing else wakes an idle device.
        int timeoutMs = -1;
        if (master_ >= 0) {
            if (SendDue(now)) {
                Busy(now);
            }
            if (device_.HungUp()) {
                HangUp();
                return StopReason::kHungUp;
            }
            if (!pending_.empty()) {
                int64_t waitUs = pending_.front().atUs - now;
                timeoutMs = static_cast<int>(std::max<int64_t>(0, (waitUs + 999) / 1000));
            }
        }
        if (int quietMs = QuietTimeoutMs(now); quietMs >= 0) {
            timeoutMs = timeoutMs < 0 ? quietMs : std::min(timeoutMs, quietMs);
        }
        fds.assign({{stopFd, POLLIN, 0}, {master_, POLLIN, 0}, {openers_.EventFd(), POLLIN, 0}});
        for (const Watch& watch : watches) {
            fds.push_back({watch.fd, POLLIN, 0});
        }
        int ready = poll(fds.data(), fds.size(), timeoutMs);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return StopReason::kError;
        }
        if (fds[0].revents != 0) {
            return StopReason::kSignal;
        }
        bool watched = false;
        for (size_t i = 0; i < watches.size(); ++i) {
            if (fds[i + 3].revents != 0) {
                watches[i].onReadable();
                watched = true;
                Busy(NowUs());
            }
        }
        if (fds[2].revents != 0 && openers_.TakeEvents()) {
            HostGone();
        }
        if (watched && master_ >= 0) {
            Schedule(NowUs());  // what a command made the device send (a key press)
        }
        if (watched || master_ < 0) {
            continue;  // the line may have been unplugged or plugged in meanwhile
        }
        const short lineEvents = fds[1].revents;
        if (lineEvents & POLLIN) {
            ssize_t n = read(master_, buffer.data(), buffer.size());
            if (n > 0) {
                hostGone_ = false;
                Busy(NowUs());
                HandlePacket(buffer.data(), static_cast<int>(n), NowUs());
                continue;
            }
            if (n < 0 && errno != EIO && errno != EAGAIN && errno != EINTR) {
                return StopReason::kError;
            }
        }
        if (lineEvents & (POLLHUP | POLLERR)) {
            HostGone();
            usleep(kClosedPollMs * 1000);
        }
    }
}

}  // namespace sim
