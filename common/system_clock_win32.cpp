// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h: timeBeginPeriod.
#include <timeapi.h>

#include "common/clock.h"

namespace common {

namespace {

int64_t CounterFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    return frequency;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// Windows wakes a sleeper at its timer tick, 15.6 ms by default: a 10 ms protocol pause
// would take 15.6. A high-resolution waitable timer (Windows 10 1803 on) ends close to its
// deadline without changing the tick for the whole system; where there is none, the tick is
// raised to 1 ms for the length of each pause only.
class PauseTimer {
public:
    PauseTimer()
        : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS)) {}
    ~PauseTimer() {
        if (timer_ != nullptr) {
            CloseHandle(timer_);
        }
    }
    PauseTimer(const PauseTimer&) = delete;
    PauseTimer& operator=(const PauseTimer&) = delete;

    void Wait(int64_t ns) {
        if (timer_ != nullptr) {
            LARGE_INTEGER due{};
            due.QuadPart = -(ns / 100);  // relative, in 100 ns units
            if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
                WaitForSingleObject(timer_, INFINITE);
                return;
            }
        }
        timeBeginPeriod(1);
        Sleep(static_cast<DWORD>((ns + kNsPerMs - 1) / kNsPerMs));
        timeEndPeriod(1);
    }

private:
    static constexpr int64_t kNsPerMs = 1000000;
    HANDLE timer_;
};

}  // namespace

void SystemClock::Sleep(int ms) {
    if (ms > 0) {
        SleepUntilNs(NowNs() + ms * kNsPerMs);
    }
}

void SystemClock::SleepUntilNs(int64_t ns) {
    thread_local PauseTimer timer;
    // A wait may end a little early on a coarse timer: wait again for what is left.
    for (int64_t left = ns - NowNs(); left > 0; left = ns - NowNs()) {
        timer.Wait(left);
    }
}

int64_t SystemClock::NowNs() const {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const int64_t frequency = CounterFrequency();
    const int64_t seconds = counter.QuadPart / frequency;
    const int64_t rest = counter.QuadPart % frequency;
    return seconds * 1000000000 + rest * 1000000000 / frequency;
}

int64_t SystemClock::NowMs() const {
    return NowNs() / kNsPerMs;
}

}  // namespace common
