/*
 * A portable SystemClock that blocks the calling thread for positive millisecond pauses and reads
 * the steady clock in whole milliseconds.
 */
#include <chrono>
#include <thread>

#include "common/clock.h"

namespace common {

void SystemClock::Sleep(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

int64_t SystemClock::NowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace common
