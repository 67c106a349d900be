#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/clock.h"
#include "loader/app/loader_view.h"

namespace loader {

// A window without pixels: keeps what the commands show.
class RecordingView : public WindowView {
public:
    std::string log;        // the memo's text
    TargetPanel panel;      // as last shown
    ProgressBar bar;        // as last shown
    int progressSteps = 0;  // progress calls while the bar was enabled
    // With a clock: when the last text was logged.
    const common::Clock* clock = nullptr;
    int64_t lastTextAtMs = -1;
    // The tool buttons as they were while a transfer ran (its first progress call).
    std::optional<std::array<bool, kToolButtonCount>> buttonsDuringTransfer;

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
    void ShowProgress(const ProgressBar& shown) override { bar = shown; }
    void ClearLog() override { log.clear(); }
    void ShowPanel(const TargetPanel& shown) override { panel = shown; }

    const std::string& Box_(Box box) const { return panel.Text(box); }
    LabelColor Label_(Label label) const { return panel.Color(label); }
    bool Button_(ToolButton button) const { return panel.Enabled(button); }
};

}  // namespace loader
