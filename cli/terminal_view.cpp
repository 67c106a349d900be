// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "cli/console.h"
#include "common/text_util.h"

namespace cli {

namespace {

// A message box text on a terminal: CR LF line ends become LF.
std::string Plain(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            plain += text[i];
        }
    }
    return plain;
}

// Rows a text of this many characters takes on a terminal this wide (one at least: the
// cursor's).
int Rows(size_t columns, int width) {
    return columns == 0 ? 1 : static_cast<int>((columns + width - 1) / static_cast<size_t>(width));
}

// The log's last line that holds something, without its line end.
std::string LastLine(const std::string& text) {
    std::string plain = Plain(text);
    while (!plain.empty() && (plain.back() == '\n' || plain.back() == '\r')) {
        plain.pop_back();
    }
    const size_t start = plain.find_last_of('\n');
    return start == std::string::npos ? plain : plain.substr(start + 1);
}

// Log texts of the loader that send the user to a control of its window, and what to do in a
// terminal instead: a line of ours under the system's.
struct WindowHint {
    const char* ending;  // how the system's line ends
    const char* hint;
};
const WindowHint kWindowHints[] = {
    {"Click on \"Port Setup\" to change port settings.",
     "        In a terminal: kavlo-cli search finds the keypad and saves its port; "
     "--port PORT uses a port for one run."},
    {"Check your Brontel cable or adjust Port Setup.",
     "      In a terminal: kavlo-cli search finds the keypad and saves its port; "
     "--port PORT uses a port for one run."},
    {"Recommend \"Erase ROM\" to clear Brontel!", "   In a terminal: kavlo-cli erase-rom"},
};

const char* HintFor(const std::string& line) {
    for (const WindowHint& h : kWindowHints) {
        if (line.ends_with(h.ending)) {
            return h.hint;
        }
    }
    return nullptr;
}

}  // namespace

bool TerminalView::Interactive() {
    return ErrorIsTerminal();
}

TerminalView::TerminalView(ViewOptions options)
    : options_(options), drawBar_(Interactive() && !options.quiet && !options.noProgress) {}

int TerminalView::Width() {
    if (const int columns = TerminalColumns(); columns > 0) {
        width_ = columns;
    } else if (width_ == 0) {
        const char* columnsText = std::getenv("COLUMNS");
        width_ = columnsText != nullptr && std::atoi(columnsText) > 0 ? std::atoi(columnsText) : 80;
    }
    return width_;
}

void TerminalView::LogProgress(const std::string& text) {
    if (text.empty()) {
        return;
    }
    text_ += text;
    if (options_.quiet) {
        return;
    }
    EraseBar();
    if (barKept_) {
        // The finished bar ends its line; the log goes on below it.
        barKept_ = false;
        if (text.front() != '\r' && text.front() != '\n') {
            pending_ += '\n';
            line_.clear();
        }
    }
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        pending_ += c;
        if (c == '\n') {
            line_.clear();
        } else {
            line_ += c;
        }
    }
    // The system's line is whole once its text is in (its next line starts with CR LF).
    if (const char* hint = HintFor(line_)) {
        pending_ += '\n';
        pending_ += hint;
        line_ = hint;
    }
    if (bar_.enabled) {
        DrawBar(false);
    }
    Flush();
}

void TerminalView::ShowProgress(const loader::ProgressBar& bar) {
    const bool wasRunning = bar_.enabled;
    bar_ = bar;
    if (bar_.enabled) {
        DrawBar(false);
    } else if (wasRunning && barShown_ && bar_.position >= bar_.maximum) {
        // Done: the bar reaches its end only now, and stays as the transfer's last line.
        DrawBar(true);
        barShown_ = false;
        barKept_ = true;
        line_ = shownBar_;
    } else {
        EraseBar();
    }
    Flush();
}

void TerminalView::ShowEstimate(int64_t expectedMs) {
    if (options_.quiet) {
        return;
    }
    EraseBar();
    // A line of its own, never part of the log's text.
    const std::string line = "Expected to take about " + loader::DurationText(expectedMs) + ".";
    pending_ += (line_.empty() ? "" : "\n") + line;
    line_ = line;
    Flush();
}

void TerminalView::Finish() {
    EraseBar();
    if (options_.quiet) {
        const std::string last = LastLine(text_);
        if (!last.empty()) {
            pending_ += last + '\n';
        }
    } else if (!text_.empty() || barKept_) {
        pending_ += '\n';
    }
    barKept_ = false;
    line_.clear();
    Flush();
}

// One write for each step: the terminal gets the erased bar, the text and the new bar at once.
void TerminalView::Flush() {
    if (!pending_.empty()) {
        std::cerr.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
        std::cerr.flush();
        pending_.clear();
    }
}

std::string TerminalView::BarLine(const loader::ProgressBar& bar, int width, bool finished) {
    const int maximum = std::max(1, bar.maximum);
    const int position = std::clamp(bar.position, 0, maximum);
    int percent = finished ? 100 : position * 100 / maximum;
    if (!finished) {
        percent = std::clamp(percent, position > 0 ? 1 : 0, 99);
    }
    const std::string percentText = std::to_string(percent) + "%";
    const std::string time = loader::TimeText(bar);
    const int room = width - 1;  // the last column would wrap on some terminals
    // "[####....] 42%  12 s, about 5 s left", losing the time, then the bar, when narrow.
    const std::pair<std::string, int> layouts[] = {{" " + percentText + "  " + time, 10},
                                                   {" " + percentText, 5}};
    for (const auto& [tail, fewestCells] : layouts) {
        const int cells = room - 2 - static_cast<int>(tail.size());
        if (cells >= fewestCells) {
            const int filled = finished ? cells : std::min(cells - 1, percent * cells / 100);
            return "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "]" + tail;
        }
    }
    return room >= static_cast<int>(percentText.size()) ? percentText : std::string();
}

void TerminalView::DrawBar(bool finished) {
    if (!drawBar_ || bar_.maximum <= 0) {
        return;
    }
    const int before = width_;
    const int width = Width();
    const bool resize = width != before;
    const std::string line = BarLine(bar_, width, finished);
    if (barShown_ && line == shownBar_ && !resize) {
        return;
    }
    EraseBar();
    pending_ += "\n" + line;
    barShown_ = true;
    shownBar_ = line;
}

// The bar sits on the line below the log's current line: go back to the start of that line,
// clear from there and write it again, so that the log stays as it was however the lines
// wrapped.
void TerminalView::EraseBar() {
    if (!barShown_) {
        return;
    }
    const int width = Width();
    const int up = Rows(shownBar_.size(), width) - 1 + Rows(line_.size(), width);
    pending_ += "\r\x1b[" + std::to_string(up) + "A\x1b[J" + line_;
    barShown_ = false;
}

void TerminalPrompter::Notice(const std::string& caption, const std::string& text,
                              common::MessageIcon) {
    std::cerr << "\n[" << caption << "] " << Plain(text) << "\n";
    if (text.find("change Port settings to COM") != std::string::npos) {
        std::cerr << "In a terminal: kavlo-cli erase-user, then run without --hid (or set "
                     "ComPort in Kavlo.ini with kavlo-cli search).\n";
    }
    std::cerr << std::flush;
}

common::Answer TerminalPrompter::Question(const std::string& caption, const std::string& text,
                                          common::MessageIcon icon) {
    return QuestionWithNote(caption, text, "", icon);
}

common::Answer TerminalPrompter::QuestionWithNote(const std::string& caption,
                                                  const std::string& text, const std::string& note,
                                                  common::MessageIcon) {
    std::cerr << "\n[" << caption << "] " << Plain(text) << "\n";
    if (!note.empty()) {
        std::cerr << note << "\n";
    }
    if (yes_) {
        std::cerr << "OK (--yes)\n" << std::flush;
        return common::Answer::kOk;
    }
    if (!InputIsTerminal()) {
        std::cerr << "Cancel (no terminal to ask; --yes answers OK)\n" << std::flush;
        return common::Answer::kCancel;
    }
    std::cerr << "OK or Cancel? [o/C] " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    answer = common::ToUpperAscii(common::Trim(answer));
    return answer == "O" || answer == "OK" || answer == "Y" || answer == "YES"
               ? common::Answer::kOk
               : common::Answer::kCancel;
}

common::Answer TerminalPrompter::YesNoCancel(const std::string& caption, const std::string& text,
                                             common::MessageIcon icon) {
    return Question(caption, text, icon) == common::Answer::kOk ? common::Answer::kYes
                                                                : common::Answer::kCancel;
}

}  // namespace cli
