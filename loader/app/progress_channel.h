// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/clock.h"
#include "common/progress_log.h"
#include "loader/app/loader_view.h"

namespace loader {

// The commands' progress channel: every text goes to the view, and every call, empty ones
// included, moves the bar one step while it is enabled. The transfers make one call per byte
// or block step, and the download sizes the bar to that number.
class ProgressChannel : public common::ProgressLog {
public:
    ProgressChannel(LoaderView& view, ProgressBar& bar, common::Clock& clock)
        : view_(view), bar_(bar), clock_(clock) {}

    void LogProgress(const std::string& text) override {
        if (ownLineOpen_ && !text.empty() && text.front() != '\r' && text.front() != '\n') {
            // A line of ours ends before the system's next text goes on.
            view_.LogProgress("\r\n");
        }
        if (!text.empty()) {
            ownLineOpen_ = false;
        }
        view_.LogProgress(text);
        if (bar_.Step()) {
            bar_.elapsedMs = clock_.NowMs() - bar_.startMs;
            view_.ShowProgress(bar_);
        }
    }

    // A line of ours (it starts with its line break, as the system's do): what follows it
    // starts on a line of its own, even a text of the system's that goes on the line before.
    void LogOwnLine(const std::string& text) {
        LogProgress(text);
        ownLineOpen_ = true;
    }

    void Tick() override {
        if (bar_.enabled) {
            bar_.elapsedMs = clock_.NowMs() - bar_.startMs;
            view_.ShowProgress(bar_);
        }
    }

private:
    LoaderView& view_;
    ProgressBar& bar_;
    common::Clock& clock_;
    bool ownLineOpen_ = false;
};

}  // namespace loader
