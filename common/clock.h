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
};

class SystemClock : public Clock {
public:
    void Sleep(int ms) override;
    int64_t NowMs() const override;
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
