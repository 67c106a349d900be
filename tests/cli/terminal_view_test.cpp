// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_view.h"

#include <gtest/gtest.h>

namespace cli {
namespace {

loader::ProgressBar Bar(int position, int maximum) {
    loader::ProgressBar bar;
    bar.enabled = true;
    bar.position = position;
    bar.maximum = maximum;
    bar.expectedMs = 40000;
    bar.elapsedMs = 12000;
    return bar;
}

TEST(TerminalViewBar, FitsAnyWidthAndTellsTheTruthAtBothEnds) {
    const struct {
        int position, maximum, width;
        bool finished;
        const char* percent;  // what it shows
    } cases[] = {
        {0, 2000, 80, false, " 0%"},     {1, 2000, 80, false, " 1%"},
        {1000, 2000, 80, false, " 50%"}, {2000, 2000, 80, false, " 99%"},
        {2000, 2000, 80, true, " 100%"}, {72, 75, 80, true, " 100%"},
        {1000, 2000, 30, false, " 50%"}, {1000, 2000, 16, false, " 50%"},
        {1000, 2000, 6, false, "50%"},   {1000, 2000, 200, false, " 50%"},
    };
    for (const auto& c : cases) {
        const std::string line =
            TerminalView::BarLine(Bar(c.position, c.maximum), c.width, c.finished);
        SCOPED_TRACE(line);
        EXPECT_LT(static_cast<int>(line.size()), c.width);  // never the last column: no wrap
        EXPECT_NE(line.find(c.percent), std::string::npos);
        const size_t open = line.find('['), close = line.find(']');
        if (open != std::string::npos) {
            const std::string cells = line.substr(open + 1, close - open - 1);
            const bool full = cells.find('.') == std::string::npos;
            EXPECT_EQ(full, c.finished);  // full only once the transfer has ended
        }
    }
    // Wide enough: the time beside it.
    EXPECT_NE(TerminalView::BarLine(Bar(1000, 2000), 80, false).find("12 s, about 28 s left"),
              std::string::npos);
    EXPECT_EQ(TerminalView::BarLine(Bar(1000, 2000), 16, false).find(" s"), std::string::npos);
}

}  // namespace
}  // namespace cli
