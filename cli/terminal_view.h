// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/prompter.h"
#include "loader/app/loader_view.h"

namespace cli {

// How much the terminal view shows on stderr.
struct ViewOptions {
    bool quiet = false;       // only the log's last line (and errors, which others print)
    bool noProgress = false;  // no bar, even on a terminal
};

// The loader's log on a terminal: lines on stderr as the window shows them, and a progress
// bar below the log while a transfer runs, when stderr is a terminal that understands cursor
// codes. Keeps the whole run's text for --json.
class TerminalView : public loader::LoaderView {
public:
    explicit TerminalView(ViewOptions options = {});

    void LogProgress(const std::string& text) override;
    void ShowProgress(const loader::ProgressBar& bar) override;
    // A line of its own, not part of the log text: "Expected to take about 6 s."
    void ShowEstimate(int64_t expectedMs) override;

    const std::string& Text() const { return text_; }
    // Ends the log's last line so what follows starts on its own; with --quiet, writes the
    // log's last line.
    void Finish();

    // stderr is a terminal and not a dumb one: cursor codes and the bell may go there.
    static bool Interactive();

    // Something else wrote a line of its own to stderr below the bar (a signal handler's
    // acknowledgement): the bar is left where it is, never erased upwards over that line, and
    // the view goes on below. Safe inside a signal handler.
    static void NoteLineWrittenBelow();

    // The bar line for a terminal width: never longer than width - 1, so it never wraps.
    // While the transfer runs it shows at most 99 % (the closing steps after the last step
    // take time too), and at least 1 % once a step is made.
    static std::string BarLine(const loader::ProgressBar& bar, int width, bool finished);

private:
    void DrawBar(bool finished);
    void EraseBar();
    void Flush();
    int Width();

    ViewOptions options_;
    bool drawBar_;
    loader::ProgressBar bar_;
    bool barShown_ = false;
    bool barKept_ = false;    // the finished bar stays on its own line
    int linesBelowSeen_ = 0;  // NoteLineWrittenBelow calls already taken into account
    std::string shownBar_;
    int width_ = 0;
    std::string line_;  // the log's current line as shown, to redraw it above the bar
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
    common::Answer QuestionWithNote(const std::string& caption, const std::string& text,
                                    const std::string& note, common::MessageIcon icon) override;

private:
    bool yes_;
};

}  // namespace cli
