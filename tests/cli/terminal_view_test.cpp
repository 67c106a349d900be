// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace cli {
namespace {

// An enabled bar with 12 s elapsed out of an expected 40 s, so at any position the text should say
// "12 s, about 28 s left" (40 − 12 = 28).
loader::ProgressBar Bar(int position, int maximum) {
    loader::ProgressBar bar;
    bar.enabled = true;
    bar.position = position;
    bar.maximum = maximum;
    bar.expectedMs = 40000;
    bar.elapsedMs = 12000;
    return bar;
}

// Both ends are covered: a full position that is not finished shows 99% and keeps a '.', while a
// finished bar shows 100% even short of its maximum (72 of 75). At a width of 6 only "50%" fits,
// without its leading space.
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
        // Narrow widths may drop the bracketed cells, so the cells are checked only when a '[' is
        // present.
        if (open != std::string::npos) {
            const std::string cells = line.substr(open + 1, close - open - 1);
            const bool full = cells.find('.') == std::string::npos;
            EXPECT_EQ(full, c.finished);  // full only once the transfer has ended
        }
    }
    // Wide enough: the time beside it.
    EXPECT_NE(TerminalView::BarLine(Bar(1000, 2000), 80, false).find("12 s, about 28 s left"),
              std::string::npos);
    // At 16 columns the time is left out completely, so not even " s" appears.
    EXPECT_EQ(TerminalView::BarLine(Bar(1000, 2000), 16, false).find(" s"), std::string::npos);
}

// stderr on a pseudo-terminal for the test's time, as an operator's terminal; what the view
// wrote is read from the master side.
class StderrOnTerminal {
public:
    // Opens a pseudo-terminal pair, sizes it to 80x24, puts the slave in place as stderr while
    // keeping a duplicate of the old one, and sets TERM to xterm. If opening the master fails,
    // nothing is swapped and Ready() returns false.
    StderrOnTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            return;
        }
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 24;
        ioctl(slave, TIOCSWINSZ, &size);
        savedStderr_ = dup(STDERR_FILENO);
        // The slave is closed right after dup2, so stderr stays its only open descriptor in this
        // process.
        dup2(slave, STDERR_FILENO);
        close(slave);
        const char* term = std::getenv("TERM");
        savedTerm_ = term != nullptr ? term : "";
        setenv("TERM", "xterm", 1);
    }
    // Restores the saved stderr and TERM; when TERM was unset before, it becomes an empty string
    // rather than being unset again.
    ~StderrOnTerminal() {
        if (savedStderr_ >= 0) {
            dup2(savedStderr_, STDERR_FILENO);
            close(savedStderr_);
        }
        if (master_ >= 0) {
            close(master_);
        }
        setenv("TERM", savedTerm_.c_str(), 1);
    }
    bool Ready() const { return savedStderr_ >= 0; }
    // Everything written so far.
    std::string Output() {
        std::string out;
        char buffer[4096];
        // Reads until 50 ms pass without new data, so output written just before the call is
        // collected, but a slower writer may spread across two calls.
        pollfd p{master_, POLLIN, 0};
        while (poll(&p, 1, 50) > 0) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int master_ = -1;
    int savedStderr_ = -1;
    std::string savedTerm_;
};

// Each redraw moves the cursor up to the log line with an ESC[nA code and clears down with ESC[J.
// Once the Ctrl+C acknowledgement has been written below the bar, such a move would erase it.
TEST(TerminalViewBar, ALineWrittenBelowTheBarIsNeverErasedByItsRedraw) {
    StderrOnTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(TerminalView::Interactive());
    constexpr char kAck[] = "\nstopping after this keypad; Ctrl+C again to stop now\n";
    std::string output;
    {
        TerminalView view;
        view.LogProgress("\r\nDownloading USER HEX file:");
        view.ShowProgress(Bar(10, 100));
        view.ShowProgress(Bar(11, 100));  // a redraw goes up to the log's line and back
        output = terminal.Output();
        ASSERT_NE(output.find("\x1b[J"), std::string::npos);  // the redraw as it always was
        // What the Ctrl+C handler does.
        ASSERT_EQ(write(STDERR_FILENO, kAck, sizeof kAck - 1), ssize_t(sizeof kAck - 1));
        // Tells the view that a line now sits below the bar, so later redraws must start below it
        // instead of moving up over it.
        TerminalView::NoteLineWrittenBelow();
        for (int position = 12; position <= 100; ++position) {
            view.LogProgress("");
            view.ShowProgress(Bar(position, 100));
        }
        view.LogProgress("\r\n...USER BURN SUCCESS!");
        view.Finish();
        output += terminal.Output();
    }
    const size_t ack = output.find("stopping after this keypad");
    ASSERT_NE(ack, std::string::npos) << output;
    // After the acknowledgement the cursor never goes back up to its line, so no redraw
    // clears it: rows counted from the acknowledgement's line.
    int row = 0;
    // Walking from the acknowledgement: each newline moves down one row, and each ESC[nA moves up
    // n rows. The acknowledgement's own trailing newline makes row 1 the line after it, so a move
    // up to row 0 would land on the acknowledgement.
    for (size_t i = ack; i < output.size(); ++i) {
        if (output[i] == '\n') {
            ++row;
        } else if (output.compare(i, 2, "\x1b[") == 0) {
            size_t end = i + 2;
            while (end < output.size() && std::isdigit(static_cast<unsigned char>(output[end]))) {
                ++end;
            }
            if (end < output.size() && output[end] == 'A') {
                row -= std::atoi(output.substr(i + 2, end - i - 2).c_str());
                EXPECT_GT(row, 0) << output.substr(ack);
            }
        }
    }
    // At least two lines follow the acknowledgement: the bar and the success message.
    EXPECT_GT(row, 1);
    EXPECT_NE(output.find("USER BURN SUCCESS!", ack), std::string::npos);
}

}  // namespace
}  // namespace cli
