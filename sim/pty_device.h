// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sim/device_model.h"
#include "sim/slave_openers.h"

namespace sim {

// The simulated device on the master side of a pseudo-terminal, in real time. The host
// opens the slave like a serial port. Replies leave at ten bit times a byte at the device's
// line speed. Packet mode tells the device when the host purges its receive queue, which a
// loader does on every open: that is how the device knows the line was reopened after a
// speed change.
class PtyDevice {
public:
    enum class StopReason { kSignal, kHungUp, kError };

    explicit PtyDevice(DeviceModel& device);
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // A descriptor Run watches besides the line, and what to do when it is readable.
    struct Watch {
        int fd;
        std::function<void()> onReadable;
    };

    // Creates the pseudo-terminal (raw, at the device's speed). False with error on failure.
    bool Open(std::string& error);
    const std::string& SlavePath() const { return slavePath_; }
    // Unplugging closes the pseudo-terminal, so its slave vanishes and a host that has it
    // open sees the line drop; the device is powered off. Plugging in makes a new one (its
    // path may differ) and powers the device on.
    void Unplug();
    bool PlugIn(std::string& error);
    bool PluggedIn() const { return master_ >= 0; }
    // Serves the device until stopFd becomes readable, the device hangs up (the master is
    // closed, so the host sees the line drop) or the pseudo-terminal fails. Watches are
    // served all along, also while the device is unplugged.
    StopReason Run(int stopFd, const std::vector<Watch>& watches = {});
    // Run calls hook once the line has been quiet (nothing received, sent or waiting, no
    // watch fired) for afterMs since it was last busy: the moment to save what a transfer
    // changed without holding up the transfer itself.
    void SetQuietHook(int afterMs, std::function<void()> hook) {
        quietAfterMs_ = afterMs;
        quietHook_ = std::move(hook);
    }
    // Received and sent bytes in hexadecimal, one line per burst, and the host's purges and
    // closes.
    void SetTrace(std::ostream* trace) { trace_ = trace; }

private:
    struct Timed {
        int64_t atUs;
        uint8_t byte;
    };
    int HostBaud() const;
    void HandlePacket(const uint8_t* data, int count, int64_t nowUs);
    void Schedule(int64_t nowUs);
    bool SendDue(int64_t nowUs);
    void HangUp();
    void HostGone();
    void Trace(const char* what, const uint8_t* data, size_t count);
    void Busy(int64_t nowUs);
    int QuietTimeoutMs(int64_t nowUs);

    DeviceModel& device_;
    int master_ = -1;
    std::string slavePath_;
    std::deque<Timed> pending_;
    int64_t lineFreeUs_ = 0;
    SlaveOpeners openers_;   // clears exclusive mode when the last host goes away
    bool hostGone_ = false;  // the slave was closed and not reopened yet
    std::ostream* trace_ = nullptr;
    int quietAfterMs_ = 0;
    std::function<void()> quietHook_;
    int64_t busyUs_ = 0;
    bool quietDue_ = false;  // busy since the hook last ran
};

}  // namespace sim
