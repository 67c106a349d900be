// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simulated_port.h"

#include <algorithm>
#include <cerrno>

namespace sim {

namespace {

constexpr int64_t kUsPerMs = 1000;
// Read time-outs: once a byte has arrived, a gap of more than 100 ms ends the read. The whole read
// may take at most 10 ms per requested byte, so a 5-byte read gives up 50 ms after it starts.
constexpr int64_t kReadIntervalUs = 100 * kUsPerMs;
constexpr int64_t kReadPerByteUs = 10 * kUsPerMs;
constexpr int64_t kBitsPerByte = 10;

}  // namespace

SimulatedPort::SimulatedPort(common::VirtualClock& clock, DeviceModel& device)
    : clock_(clock), device_(device) {}

// Rounds up to whole microseconds at ten bit times per byte. At 9600 baud, (10,000,000 + 9599) /
// 9600 gives 1042 µs; at 19200 baud it gives 521 µs. A baud of zero or less costs no line time, so
// bytes arrive at once.
int64_t SimulatedPort::ByteUs(int baud) const {
    if (baud <= 0) {
        return 0;
    }
    return (kBitsPerByte * 1000000 + baud - 1) / baud;
}

// With strictSpeed off, any host speed is heard; with it on, the host's baud must equal the
// device's.
bool SimulatedPort::LineMatches() const {
    return !device_.Config().strictSpeed || settings_.baudRate == device_.Baud();
}

void SimulatedPort::Record(EventKind kind, int baud) {
    events_.push_back({kind, clock_.NowMs(), baud});
}

void SimulatedPort::ClearLog() {
    written_.clear();
    writes_.clear();
    events_.clear();
}

// The clock counts whole milliseconds, so the target is rounded up (1500 µs becomes 2 ms). The
// clock never moves back.
void SimulatedPort::AdvanceTo(int64_t atUs) {
    int64_t targetMs = (atUs + kUsPerMs - 1) / kUsPerMs;
    if (targetMs > clock_.NowMs()) {
        clock_.Advance(targetMs - clock_.NowMs());
    }
}

// The device's output is taken even when nobody hears it, so it never piles up. Chunks go back to
// back after the later of fromUs and the moment the line frees, each after its pause. Example:
// fromUs 5000, line free, pause 2 ms, 1042 µs a byte; the first byte arrives at 8042 µs.
void SimulatedPort::CollectOutput(int64_t fromUs) {
    std::vector<DeviceModel::Chunk> chunks = device_.TakeOutput();
    if (!open_ || !LineMatches()) {
        return;  // nobody listens, or the host hears only noise at another speed
    }
    const int64_t byteUs = ByteUs(device_.Baud());
    for (const DeviceModel::Chunk& chunk : chunks) {
        int64_t at = std::max(fromUs, fromDeviceFreeUs_) + chunk.pauseBeforeMs * kUsPerMs;
        for (uint8_t byte : chunk.bytes) {
            at += byteUs;
            fromDevice_.push_back({at, byte});
        }
        fromDeviceFreeUs_ = at;
    }
}

// Bytes are delivered in arrival order, each stamped with its own arrival millisecond. Replies are
// timed from that byte's arrival. At a mismatched speed the byte is dropped.
void SimulatedPort::RunDeviceUntil(int64_t atUs) {
    while (!toDevice_.empty() && toDevice_.front().atUs <= atUs) {
        Timed next = toDevice_.front();
        toDevice_.pop_front();
        if (LineMatches()) {
            device_.Receive(next.byte, next.atUs / kUsPerMs);
            CollectOutput(next.atUs);
        }
    }
}

// Checks run in order: busy wins over a wrong or vanished path, which wins over
// not-a-character-device.
int SimulatedPort::OpenError(const std::string& path) const {
    if (open_ || busy_) {
        return EBUSY;
    }
    if ((!devicePath_.empty() && path != devicePath_) || Gone()) {
        return ENOENT;  // a vanished device takes its node with it
    }
    return notCharDevice_ ? ENOTTY : 0;
}

loader::SerialPort::OpenResult SimulatedPort::Open(const std::string& path,
                                                   const loader::LineSettings& settings) {
    lastOpenError_ = OpenError(path);
    if (lastOpenError_ == ENOTTY) {
        return OpenResult::kNotCharDevice;
    }
    if (lastOpenError_ != 0) {
        return OpenResult::kCannotOpen;
    }
    open_ = true;
    settings_ = settings;
    // A new open starts with empty queues, and the line towards the device is never free before
    // now.
    fromDevice_.clear();
    toDevice_.clear();
    toDeviceFreeUs_ = std::max(toDeviceFreeUs_, NowUs());
    Record(EventKind::kOpen, settings.baudRate);
    // The device learns of the open first, so anything it sends on open is queued from now.
    device_.LineOpened(settings.baudRate);
    CollectOutput(NowUs());
    return OpenResult::kOpened;
}

void SimulatedPort::Close() {
    if (!open_) {
        return;
    }
    // Closing drains what is still on its way to the device; answers find nobody.
    open_ = false;
    // open_ is already false here, so CollectOutput discards the replies these last bytes cause.
    RunDeviceUntil(toDeviceFreeUs_);
    fromDevice_.clear();
    Record(EventKind::kClose);
}

bool SimulatedPort::Probe(const std::string& path) {
    lastOpenError_ = OpenError(path);
    return lastOpenError_ == 0;
}

void SimulatedPort::Write(const uint8_t* data, int count) {
    if (!open_ || count <= 0) {
        return;
    }
    // Writes are logged even when the device is gone, so tests see what the host tried to send.
    writes_.push_back({clock_.NowMs(), std::vector<uint8_t>(data, data + count)});
    written_.insert(written_.end(), data, data + count);
    if (Gone()) {
        return;
    }
    const int64_t byteUs = ByteUs(settings_.baudRate);
    // Queued after earlier bytes still on the line. Two 2-byte writes at t=0 at 9600 baud arrive
    // at 1042, 2084, 3126 and 4168 µs.
    int64_t at = std::max(NowUs(), toDeviceFreeUs_);
    for (int i = 0; i < count; ++i) {
        at += byteUs;
        toDevice_.push_back({at, data[i]});
    }
    toDeviceFreeUs_ = at;
}

int SimulatedPort::Read(uint8_t* buffer, int count) {
    if (!open_ || count <= 0) {
        return 0;
    }
    const int64_t startUs = NowUs();
    const int64_t deadlineUs = startUs + kReadPerByteUs * count;
    int got = 0;
    int64_t lastUs = startUs;
    while (got < count) {
        // A vanished device ends every read at once, as a hung-up tty does.
        if (Gone()) {
            return got;
        }
        // Before the first byte only the total deadline applies; after it, also 100 ms past the
        // last byte.
        int64_t limitUs = got == 0 ? deadlineUs : std::min(deadlineUs, lastUs + kReadIntervalUs);
        // Let the device hear everything that reaches it before the next byte could come.
        while (!toDevice_.empty()) {
            // A host byte is delivered only if it lands no later than the next queued device byte.
            // Its reply could otherwise come before bytes this read hands out.
            int64_t hostAt = toDevice_.front().atUs;
            int64_t deviceAt = fromDevice_.empty() ? limitUs : fromDevice_.front().atUs;
            if (hostAt > std::min(deviceAt, limitUs)) {
                break;
            }
            RunDeviceUntil(hostAt);
        }
        // The device may hang up on a byte it just heard. The clock then moves to the last byte
        // read, or stays at now.
        if (Gone()) {
            AdvanceTo(std::max(lastUs, NowUs()));
            return got;
        }
        // Nothing by the limit: the clock moves to the limit, as a timed-out blocking read would.
        if (fromDevice_.empty() || fromDevice_.front().atUs > limitUs) {
            AdvanceTo(limitUs);
            return got;
        }
        // A byte that arrived before the read started was waiting in the buffer and costs no time,
        // hence the clamp to startUs.
        lastUs = std::max(fromDevice_.front().atUs, startUs);
        buffer[got++] = fromDevice_.front().byte;
        fromDevice_.pop_front();
    }
    AdvanceTo(lastUs);
    return got;
}

// Only bytes already received by now are dropped. Device bytes still in flight stay queued, while
// unsent host bytes are discarded and the line frees at once.
void SimulatedPort::Purge() {
    if (!open_) {
        return;
    }
    const int64_t now = NowUs();
    RunDeviceUntil(now);
    while (!fromDevice_.empty() && fromDevice_.front().atUs <= now) {
        fromDevice_.pop_front();
    }
    toDevice_.clear();
    toDeviceFreeUs_ = now;
    Record(EventKind::kPurge);
}

void SimulatedPort::Flush() {
    if (!open_) {
        return;
    }
    // The clock moves until the last written byte is on the line, and then the device hears
    // everything.
    AdvanceTo(toDeviceFreeUs_);
    RunDeviceUntil(NowUs());
    Record(EventKind::kFlush);
}

}  // namespace sim
