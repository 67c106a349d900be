// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "wire/serial_port.h"

namespace testsupport {

// A SerialPort whose incoming bytes come from a script, on a virtual clock: a read takes
// what is queued; when that is less than asked it waits out the total time-out (10 ms per
// requested byte). Every open, write and read is recorded with its time.
class ScriptedSerialPort : public loader::SerialPort {
public:
    struct Event {
        enum Kind { kOpen, kClose, kWrite, kRead, kPurge, kFlush } kind;
        int64_t atMs;
        std::vector<uint8_t> bytes;  // written or read
        int asked = 0;               // bytes requested by a read
    };

    explicit ScriptedSerialPort(common::VirtualClock& clock) : clock_(clock) {}

    // Bytes the device "sends"; onWrite may queue replies to what the loader writes.
    std::deque<uint8_t> incoming;
    std::function<void(const std::vector<uint8_t>&)> onWrite;
    OpenResult openResult = OpenResult::kOpened;
    bool probeResult = true;

    std::string openedPath;
    loader::LineSettings openedSettings;
    std::vector<std::string> probedPaths;
    std::vector<Event> events;

    OpenResult Open(const std::string& path, const loader::LineSettings& settings) override {
        openedPath = path;
        openedSettings = settings;
        if (openResult == OpenResult::kOpened) {
            open_ = true;
            incoming.clear();
            events.push_back({Event::kOpen, clock_.NowMs(), {}, settings.baudRate});
        }
        return openResult;
    }
    bool IsOpen() const override { return open_; }
    void Close() override {
        open_ = false;
        events.push_back({Event::kClose, clock_.NowMs(), {}, 0});
    }
    bool Probe(const std::string& path) override {
        probedPaths.push_back(path);
        return probeResult;
    }
    int LastOpenError() const override { return 0; }

    int Read(uint8_t* buffer, int count) override {
        int got = 0;
        while (got < count && !incoming.empty()) {
            buffer[got++] = incoming.front();
            incoming.pop_front();
        }
        events.push_back({Event::kRead, clock_.NowMs(), {buffer, buffer + got}, count});
        if (got < count) {
            clock_.Advance(10 * count);
        }
        return got;
    }
    void Write(const uint8_t* data, int count) override {
        std::vector<uint8_t> bytes(data, data + count);
        events.push_back({Event::kWrite, clock_.NowMs(), bytes, 0});
        if (onWrite) {
            onWrite(bytes);
        }
    }
    void Purge() override {
        incoming.clear();
        events.push_back({Event::kPurge, clock_.NowMs(), {}, 0});
    }
    void Flush() override { events.push_back({Event::kFlush, clock_.NowMs(), {}, 0}); }

    // All bytes written, in order.
    std::vector<uint8_t> Written() const {
        std::vector<uint8_t> all;
        for (const Event& e : events) {
            if (e.kind == Event::kWrite) {
                all.insert(all.end(), e.bytes.begin(), e.bytes.end());
            }
        }
        return all;
    }
    int Count(Event::Kind kind) const {
        int n = 0;
        for (const Event& e : events) {
            n += e.kind == kind ? 1 : 0;
        }
        return n;
    }

private:
    common::VirtualClock& clock_;
    bool open_ = false;
};

}  // namespace testsupport
