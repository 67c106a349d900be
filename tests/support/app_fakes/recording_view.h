// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "loader/app/loader_view.h"

namespace testsupport {

// A window without pixels: keeps what the commands show.
class RecordingView : public loader::WindowView {
public:
    std::string log;                             // the memo's text
    loader::TargetPanel panel;                   // as last shown
    loader::ProgressBar bar;                     // as last shown
    std::vector<loader::ProgressBar> barsShown;  // every showing, in order
    std::optional<int64_t> estimateMs;           // the last transfer's estimate, as shown
    int progressSteps = 0;                       // progress calls while the bar was enabled
    // With a clock: when the last text was logged.
    const common::Clock* clock = nullptr;
    int64_t lastTextAtMs = -1;
    int64_t lastBusyAtMs = -1;  // when the panel last went busy
    // The tool buttons as they were while a transfer ran (its first progress call).
    std::optional<std::array<bool, loader::kToolButtonCount>> buttonsDuringTransfer;

    void LogProgress(const std::string& text) override {
        log += text;
        if (clock != nullptr && !text.empty()) {
            lastTextAtMs = clock->NowMs();
        }
        if (bar.enabled) {
            if (!buttonsDuringTransfer) {
                buttonsDuringTransfer = panel.buttons;
            }
            ++progressSteps;
        }
    }
    void ShowProgress(const loader::ProgressBar& shown) override {
        bar = shown;
        barsShown.push_back(shown);
    }
    void ShowEstimate(int64_t expectedMs) override { estimateMs = expectedMs; }
    void ClearLog() override { log.clear(); }
    void ShowPanel(const loader::TargetPanel& shown) override {
        if (clock != nullptr && shown.busy && !panel.busy) {
            lastBusyAtMs = clock->NowMs();
        }
        panel = shown;
    }

    const std::string& Box_(loader::Box box) const { return panel.Text(box); }
    loader::LabelColor Label_(loader::Label label) const { return panel.Color(label); }
    bool Button_(loader::ToolButton button) const { return panel.Enabled(button); }
};

}  // namespace testsupport
