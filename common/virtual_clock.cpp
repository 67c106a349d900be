// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/clock.h"

namespace common {

// A zero or negative pause neither moves time nor notifies the observer.
void VirtualClock::Sleep(int ms) {
    if (ms > 0) {
        Advance(ms);
    }
}

void VirtualClock::Advance(int64_t ms) {
    now_ += ms;
    // The observer is told only after now_ holds the new time.
    if (observer_ != nullptr) {
        observer_->TimeAdvanced(now_);
    }
}

}  // namespace common
