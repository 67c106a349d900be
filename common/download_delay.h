// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

namespace common {

// The download delay: milliseconds the loader adds to every pause of the serial protocol.
// The editor offers 0 to 200; the loader takes up to 1000, room for a slow adapter or a
// hand-edited file. Beyond that a full user image would take hours and nothing gains: the
// device's own replies are waited for apart from this delay.
inline constexpr int kMinDownloadDelayMs = 0;
inline constexpr int kMaxDownloadDelayMs = 1000;
inline constexpr const char* kDownloadDelayRangeText = "0 to 1000 ms";

// A delay that is always within its range: checked once where a number is read (a file, an
// option, a dialog), so that whoever pauses by it need not check again.
class DownloadDelay {
public:
    constexpr DownloadDelay() = default;

    // The delay of ms, or nothing when ms is outside the range.
    static constexpr std::optional<DownloadDelay> FromMs(int64_t ms) {
        if (ms < kMinDownloadDelayMs || ms > kMaxDownloadDelayMs) {
            return std::nullopt;
        }
        return DownloadDelay(static_cast<int>(ms));
    }
    // The delay nearest to ms within the range.
    static constexpr DownloadDelay Clamped(int64_t ms) {
        return DownloadDelay(ms < kMinDownloadDelayMs   ? kMinDownloadDelayMs
                             : ms > kMaxDownloadDelayMs ? kMaxDownloadDelayMs
                                                        : static_cast<int>(ms));
    }

    constexpr int Ms() const { return ms_; }
    friend constexpr bool operator==(DownloadDelay, DownloadDelay) = default;

private:
    constexpr explicit DownloadDelay(int ms) : ms_(ms) {}
    int ms_ = 0;
};

}  // namespace common
