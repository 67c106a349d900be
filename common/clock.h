// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace common {

// Time as the device protocol sees it: milliseconds and sleeps. Production uses the system
// clock; tests use VirtualClock so long transfers run instantly yet pauses stay exact.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(int ms) = 0;
    virtual int64_t NowMs() const = 0;
    // The same time in nanoseconds, for pauses counted from an earlier moment.
    virtual int64_t NowNs() const { return NowMs() * kNsPerMs; }
    // Sleeps until the moment ns (on the NowNs scale); returns at once if it has passed.
    virtual void SleepUntilNs(int64_t ns);

    static constexpr int64_t kNsPerMs = 1000000;
};

// The monotonic clock. Sleeps go to an absolute deadline with the thread's timer slack at
// its minimum, so a 10 ms pause ends close to 10 ms after its start, without spinning.
class SystemClock : public Clock {
public:
    void Sleep(int ms) override;
    int64_t NowMs() const override;
    int64_t NowNs() const override;
    void SleepUntilNs(int64_t ns) override;
};

// Sleep advances the time at once. Observers (a simulated device) may be told of each advance.
class VirtualClock : public Clock {
public:
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void TimeAdvanced(int64_t nowMs) = 0;
    };

    void Sleep(int ms) override;
    int64_t NowMs() const override { return now_; }
    // Moves time forward without a caller sleeping (e.g. a blocking read waiting).
    void Advance(int64_t ms);
    void SetObserver(Observer* observer) { observer_ = observer; }

private:
    int64_t now_ = 0;
    Observer* observer_ = nullptr;
};

}  // namespace common
