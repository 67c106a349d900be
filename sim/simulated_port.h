// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/clock.h"
#include "sim/device_model.h"
#include "wire/serial_port.h"

namespace sim {

// The simulated device wired to a SerialPort on a virtual clock, for unit tests of the link
// layer. Bytes travel at ten bit times a byte at the line speed, both ways; Read honours the
// port time-outs (returns when count bytes arrived, after 10 ms per requested byte in total,
// or when more than 100 ms pass between two bytes) and moves the clock as a blocking read
// would. Write returns at once, as a tty does; Flush waits until the bytes are on the line.
class SimulatedPort : public loader::SerialPort {
public:
    struct WriteCall {
        int64_t timeMs = 0;
        std::vector<uint8_t> bytes;
    };
    enum class EventKind { kOpen, kClose, kPurge, kFlush };
    struct Event {
        EventKind kind;
        int64_t timeMs = 0;
        int baud = 0;  // kOpen
    };

    SimulatedPort(common::VirtualClock& clock, DeviceModel& device);

    OpenResult Open(const std::string& path, const loader::LineSettings& settings) override;
    bool IsOpen() const override { return open_; }
    void Close() override;
    bool Probe(const std::string& path) override;
    int LastOpenError() const override { return lastOpenError_; }
    int Read(uint8_t* buffer, int count) override;
    void Write(const uint8_t* data, int count) override;
    void Purge() override;
    void Flush() override;

    // The only path the device answers at; empty (the default): any path.
    void SetDevicePath(std::string path) { devicePath_ = std::move(path); }
    // Another program holds the port: opens and probes fail with EBUSY.
    void SetBusy(bool busy) { busy_ = busy; }
    // The path names something that is not a character device.
    void SetNotCharDevice(bool value) { notCharDevice_ = value; }
    // The device hangs off an adapter (an RS-232 one, say) that stays when the device is
    // unplugged: the port still opens, but nothing answers.
    void SetAdapter(bool value) { adapter_ = value; }

    // Everything the host wrote, in order, and per write call.
    const std::vector<uint8_t>& Written() const { return written_; }
    const std::vector<WriteCall>& Writes() const { return writes_; }
    const std::vector<Event>& Events() const { return events_; }
    const loader::LineSettings& Settings() const { return settings_; }
    void ClearLog();

private:
    struct Timed {
        int64_t atUs;
        uint8_t byte;
    };
    int64_t NowUs() const { return clock_.NowMs() * 1000; }
    // Hung up or unplugged without an adapter that stays: the node is gone.
    bool Gone() const { return device_.HungUp() || (!device_.PluggedIn() && !adapter_); }
    int64_t ByteUs(int baud) const;
    bool LineMatches() const;
    // errno an open of path would fail with (ENOTTY: not a character device), or 0.
    int OpenError(const std::string& path) const;
    // Delivers the host's bytes that reach the device by atUs, collecting its replies.
    void RunDeviceUntil(int64_t atUs);
    void CollectOutput(int64_t fromUs);
    void AdvanceTo(int64_t atUs);
    void Record(EventKind kind, int baud = 0);

    common::VirtualClock& clock_;
    DeviceModel& device_;
    std::string devicePath_;
    bool busy_ = false;
    bool notCharDevice_ = false;
    bool adapter_ = false;
    bool open_ = false;
    int lastOpenError_ = 0;
    loader::LineSettings settings_;

    std::deque<Timed> toDevice_;    // host bytes on their way, by arrival time
    std::deque<Timed> fromDevice_;  // device bytes on their way or waiting to be read
    int64_t toDeviceFreeUs_ = 0;    // the line towards the device is busy until then
    int64_t fromDeviceFreeUs_ = 0;

    std::vector<uint8_t> written_;
    std::vector<WriteCall> writes_;
    std::vector<Event> events_;
};

}  // namespace sim
