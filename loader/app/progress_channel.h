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
        view_.LogProgress(text);
        if (bar_.Step()) {
            bar_.elapsedMs = clock_.NowMs() - bar_.startMs;
            view_.ShowProgress(bar_);
        }
    }

private:
    LoaderView& view_;
    ProgressBar& bar_;
    common::Clock& clock_;
};

}  // namespace loader
