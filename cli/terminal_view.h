// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/prompter.h"
#include "loader/app/loader_view.h"

namespace cli {

// The loader's log on a terminal: lines on stderr as the window shows them, and a progress
// bar below the log while a transfer runs, when stderr is a terminal. Keeps the whole run's
// text for --json.
class TerminalView : public loader::LoaderView {
public:
    TerminalView();

    void LogProgress(const std::string& text) override;
    void ShowProgress(const loader::ProgressBar& bar) override;
    // A line of its own, not part of the log text: "Expected to take about 6 s."
    void ShowEstimate(int64_t expectedMs) override;

    const std::string& Text() const { return text_; }
    // Ends the log's last line so what follows starts on its own.
    void Finish();

private:
    void DrawBar();
    void EraseBar();
    void Flush();

    bool drawBar_;
    loader::ProgressBar bar_;
    bool barShown_ = false;
    int shownFilled_ = -1;
    std::string shownTime_;
    int column_ = 0;
    std::string text_;
    std::string pending_;  // what the next write to stderr carries
};

// Message boxes on a terminal: questions are asked there, answered by --yes, or count as
// Cancel when nobody can answer.
class TerminalPrompter : public common::Prompter {
public:
    explicit TerminalPrompter(bool yes) : yes_(yes) {}

    void Notice(const std::string& caption, const std::string& text,
                common::MessageIcon icon) override;
    common::Answer Question(const std::string& caption, const std::string& text,
                            common::MessageIcon icon) override;
    common::Answer YesNoCancel(const std::string& caption, const std::string& text,
                               common::MessageIcon icon) override;

private:
    bool yes_;
};

}  // namespace cli
