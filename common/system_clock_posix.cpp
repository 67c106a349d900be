// SPDX-License-Identifier: GPL-3.0-or-later
#include <time.h>

#include <cerrno>

#include "common/clock.h"

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace common {

namespace {

// The kernel may otherwise wake a sleeper up to 50 us late to batch timers; over the
// thousands of pauses of a transfer that adds up to a quarter of a second.
void MinimiseTimerSlack() {
#ifdef __linux__
    thread_local bool done = false;
    if (!done) {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        done = true;
    }
#endif
}

}  // namespace

void SystemClock::Sleep(int ms) {
    if (ms > 0) {
        SleepUntilNs(NowNs() + ms * kNsPerMs);
    }
}

void SystemClock::SleepUntilNs(int64_t ns) {
    MinimiseTimerSlack();
    timespec deadline{};
    deadline.tv_sec = static_cast<time_t>(ns / 1000000000);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000);
    // An absolute deadline: a signal that interrupts the sleep does not stretch it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

int64_t SystemClock::NowNs() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int64_t SystemClock::NowMs() const {
    return NowNs() / kNsPerMs;
}

}  // namespace common
