// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/download_delay.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

// Whatever number a file, an option or a caller holds, a delay never leaves 0 to 1000 ms: once
// 10 + INT_MAX wrapped negative and skipped every pause.
TEST(DownloadDelay, HoldsItsRangeWhateverItIsMadeFrom) {
    const struct {
        int64_t ms;
        bool inRange;
        int clamped;
    } cases[] = {{0, true, 0},        {10, true, 10},         {1000, true, 1000},
                 {1001, false, 1000}, {INT_MAX, false, 1000}, {INT64_MAX, false, 1000},
                 {-1, false, 0},      {INT_MIN, false, 0},    {INT64_MIN, false, 0}};
    for (const auto& c : cases) {
        const std::optional<common::DownloadDelay> exact = common::DownloadDelay::FromMs(c.ms);
        EXPECT_EQ(exact.has_value(), c.inRange) << c.ms;
        if (exact) {
            EXPECT_EQ(exact->Ms(), c.ms);
        }
        EXPECT_EQ(common::DownloadDelay::Clamped(c.ms).Ms(), c.clamped) << c.ms;
    }
    EXPECT_EQ(common::DownloadDelay().Ms(), 0);
}

}  // namespace
