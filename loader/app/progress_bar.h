#pragma once

namespace loader {

// The bar under the log. Only a download enables it and sizes it to the number of progress
// calls its transfer makes; every call while it is enabled moves it one step, up to its
// maximum.
struct ProgressBar {
    int maximum = 1;
    int position = 0;
    bool enabled = false;

    // One progress call; true when the bar moved.
    bool Step() {
        if (!enabled || position >= maximum) {
            return false;
        }
        ++position;
        return true;
    }
};

}  // namespace loader
