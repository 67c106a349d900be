// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "loader/link/transfer_estimate.h"

namespace loader {

// The bar under the log. Only a download enables it and sizes it to the number of progress
// calls its transfer makes; every call while it is enabled moves it one step, up to its
// maximum.
struct ProgressBar {
    int maximum = 1;
    int position = 0;
    bool enabled = false;
    // The transfer's expected duration (0: not known), when it started on the commands' clock,
    // and how long it has run at the last step.
    int64_t expectedMs = 0;
    int64_t startMs = 0;
    int64_t elapsedMs = 0;

    // One progress call; true when the bar moved.
    bool Step() {
        if (!enabled || position >= maximum) {
            return false;
        }
        ++position;
        return true;
    }
};

// What the views show beside the bar: "12 s, about 5 s left".
// Once the transfer has ended (the bar full and no longer running), nothing is left.
inline std::string TimeText(const ProgressBar& bar) {
    std::string text = DurationText(bar.elapsedMs);
    if (bar.expectedMs > 0 && !bar.enabled && bar.position >= bar.maximum) {
        text += ", 0 s left";
    } else if (bar.expectedMs > 0) {
        text += ", about " + DurationText(std::max<int64_t>(0, bar.expectedMs - bar.elapsedMs)) +
                " left";
    }
    return text;
}

}  // namespace loader
