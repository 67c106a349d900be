// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/terminal_view.h"

#include <unistd.h>

#include <iostream>

#include "common/text_util.h"

namespace cli {

namespace {

constexpr int kBarWidth = 40;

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

}  // namespace

TerminalView::TerminalView() : drawBar_(isatty(STDERR_FILENO) != 0) {}

void TerminalView::LogProgress(const std::string& text) {
    if (text.empty()) {
        return;
    }
    text_ += text;
    EraseBar();
    for (char c : text) {
        if (c == '\r') {
            continue;
        }
        pending_ += c;
        column_ = c == '\n' ? 0 : column_ + 1;
    }
    DrawBar();
    Flush();
}

void TerminalView::ShowProgress(const loader::ProgressBar& bar) {
    bar_ = bar;
    if (bar_.enabled) {
        DrawBar();
    } else {
        EraseBar();
    }
    Flush();
}

void TerminalView::ShowEstimate(int64_t expectedMs) {
    EraseBar();
    const std::string line = "Expected to take about " + loader::DurationText(expectedMs) + ".";
    pending_ += (column_ > 0 ? "\n" : "") + line;
    column_ = static_cast<int>(line.size());
    Flush();
}

void TerminalView::Finish() {
    EraseBar();
    if (!text_.empty()) {
        pending_ += '\n';
    }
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

void TerminalView::DrawBar() {
    if (!drawBar_ || !bar_.enabled || bar_.maximum <= 0) {
        return;
    }
    const int filled = bar_.position * kBarWidth / bar_.maximum;
    const std::string time = loader::TimeText(bar_);
    if (barShown_ && filled == shownFilled_ && time == shownTime_) {
        return;
    }
    EraseBar();
    pending_ += "\n[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                std::to_string(bar_.position * 100 / bar_.maximum) + "%  " + time;
    barShown_ = true;
    shownFilled_ = filled;
    shownTime_ = time;
}

// The bar sits on the line below the log's current line; go back to where the log ends.
void TerminalView::EraseBar() {
    if (!barShown_) {
        return;
    }
    pending_ += "\r\x1b[K\x1b[1A";
    if (column_ > 0) {
        pending_ += "\x1b[" + std::to_string(column_) + "C";
    }
    barShown_ = false;
}

void TerminalPrompter::Notice(const std::string& caption, const std::string& text,
                              common::MessageIcon) {
    std::cerr << "\n[" << caption << "] " << Plain(text) << "\n" << std::flush;
}

common::Answer TerminalPrompter::Question(const std::string& caption, const std::string& text,
                                          common::MessageIcon) {
    std::cerr << "\n[" << caption << "] " << Plain(text) << "\n";
    if (yes_) {
        std::cerr << "OK (--yes)\n" << std::flush;
        return common::Answer::kOk;
    }
    if (isatty(STDIN_FILENO) == 0) {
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
