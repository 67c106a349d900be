// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/clock.h"

namespace common {

void Clock::SleepUntilNs(int64_t ns) {
    const int64_t rest = ns - NowNs();
    if (rest > 0) {
        // Rounds up to whole milliseconds, so 1.2 ms left sleeps 2 ms and never ends early.
        Sleep(static_cast<int>((rest + kNsPerMs - 1) / kNsPerMs));
    }
}

}  // namespace common
