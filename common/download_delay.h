// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace common {

// The download delay: milliseconds the loader adds to every pause of the serial protocol.
// The editor offers 0 to 200; the loader takes up to 1000, room for a slow adapter or a
// hand-edited file. Beyond that a full user image would take hours and nothing gains: the
// device's own replies are waited for apart from this delay.
inline constexpr int kMinDownloadDelayMs = 0;
inline constexpr int kMaxDownloadDelayMs = 1000;
inline constexpr const char* kDownloadDelayRangeText = "0 to 1000 ms";

constexpr bool IsDownloadDelayInRange(int64_t ms) {
    return ms >= kMinDownloadDelayMs && ms <= kMaxDownloadDelayMs;
}

constexpr int ClampDownloadDelay(int64_t ms) {
    return ms < kMinDownloadDelayMs   ? kMinDownloadDelayMs
           : ms > kMaxDownloadDelayMs ? kMaxDownloadDelayMs
                                      : static_cast<int>(ms);
}

}  // namespace common
