#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.h"
#include "loader/app/loader_view.h"

namespace loader {

// A window without pixels: keeps what the commands show, answers the dialogs from a script.
class RecordingView : public LoaderView {
public:
    std::string log;  // the memo's text
    std::map<Box, std::string> boxes;
    std::map<Label, LabelColor> labels;
    std::map<ToolButton, bool> buttons = {
        {ToolButton::Open, true},      {ToolButton::Download, true}, {ToolButton::Port, true},
        {ToolButton::EraseRom, false}, {ToolButton::EraseNv, false}, {ToolButton::Exit, true}};
    int progressMaximum = 1;
    int progressPosition = 0;
    bool progressEnabled = false;
    int progressSteps = 0;  // steps taken while the bar was enabled
    int busyDepth = 0;
    bool closed = false;
    std::optional<std::string> fileToChoose;
    std::string dialogFolder;
    bool portDialogOk = false;
    int portDialogShown = 0;
    bool splashShown = false;
    bool splashClosed = false;
    std::vector<std::pair<StartupTimer, int>> timers;
    // With a clock: when the last text was logged and when the window closed.
    const common::Clock* clock = nullptr;
    int64_t lastTextAtMs = -1;
    int64_t closedAtMs = -1;
    // Buttons as they were while a transfer ran (the first progress step of the bar).
    std::optional<std::map<ToolButton, bool>> buttonsDuringTransfer;

    void LogProgress(const std::string& text) override {
        log += text;
        if (clock != nullptr && !text.empty()) {
            lastTextAtMs = clock->NowMs();
        }
        if (progressEnabled) {
            if (!buttonsDuringTransfer) {
                buttonsDuringTransfer = buttons;
            }
            ++progressSteps;
            if (progressPosition < progressMaximum) {
                ++progressPosition;
            }
        }
    }
    void ClearLog() override { log.clear(); }
    void SetBoxText(Box box, const std::string& text) override { boxes[box] = text; }
    void SetLabelColor(Label label, LabelColor color) override { labels[label] = color; }
    void SetButtonEnabled(ToolButton button, bool enabled) override { buttons[button] = enabled; }
    void SetProgressMaximum(int maximum) override { progressMaximum = maximum; }
    int ProgressMaximum() const override { return progressMaximum; }
    void SetProgressEnabled(bool enabled) override { progressEnabled = enabled; }
    void SetProgressPosition(int position) override { progressPosition = position; }
    void SetBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
    void Repaint() override {}
    void CloseMain() override {
        closed = true;
        closedAtMs = clock != nullptr ? clock->NowMs() : -1;
    }
    std::optional<std::string> ChooseDeviceFile(const std::string& initialFolder) override {
        dialogFolder = initialFolder;
        return fileToChoose;
    }
    bool ShowPortSettings() override {
        ++portDialogShown;
        return portDialogOk;
    }
    void ShowSplash() override { splashShown = true; }
    void CloseSplash() override { splashClosed = true; }
    void StartTimer(StartupTimer timer, int intervalMs) override {
        timers.emplace_back(timer, intervalMs);
    }

    std::string Box_(Box box) const {
        auto it = boxes.find(box);
        return it == boxes.end() ? std::string() : it->second;
    }
    LabelColor Label_(Label label) const {
        auto it = labels.find(label);
        return it == labels.end() ? LabelColor::Default : it->second;
    }
};

}  // namespace loader
