// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/loader_commands.h"

#include <cstdio>

#include "common/data_folder.h"
#include "loader/app/port_selection.h"
#include "loader/link/port_inventory.h"

namespace loader {

LoaderPaths LoaderPaths::InDataFolder(const std::string& dataFolder) {
    // The ini path is the folder with the name appended directly, so dataFolder must already end
    // with a separator.
    return {dataFolder, dataFolder + common::kKavloIniName};
}

// Members are initialised in their declaration order, where devices_, state_ and bar_ come before
// log_ and transport_, so the members those two take are already built.
LoaderCommands::LoaderCommands(LoaderView& view, common::Prompter& prompter, LoaderDevices devices,
                               LoaderPaths paths)
    : view_(view),
      prompter_(prompter),
      devices_(devices),
      paths_(std::move(paths)),
      log_(view, bar_, devices_.clock),
      transport_(devices.serialPort, devices.clock, state_.Settings),
      hid_(devices.hidBackend, devices.clock) {
    // Reads the folder from paths_ because the paths argument has been moved into it.
    state_.DataFolder = paths_.dataFolder;
}

LoaderCommands::LoaderCommands(WindowView& window, common::Prompter& prompter,
                               LoaderDevices devices, LoaderPaths paths)
    : LoaderCommands(static_cast<LoaderView&>(window), prompter, devices, std::move(paths)) {
    // Only this constructor sets window_; while it is null, panel updates and log clearing do
    // nothing.
    window_ = &window;
}

void LoaderCommands::LoadPortSettings() {
    state_.Settings = loader::LoadPortSettings(paths_.iniPath);
    // The run's settings go over every fresh read, so reloading the ini never drops them.
    run_.ApplyTo(state_.Settings);
}

bool LoaderCommands::ResolvePortTarget() {
    failure_.clear();
    LoadPortSettings();
    const PortTarget& port = state_.Settings.Port;
    // There is nothing to resolve without a run port, or when the port already has a path, for
    // example one found earlier and stored in run_.
    if (!run_.port || !port.path.empty()) {
        return true;
    }
    // A COM number that has no device path cannot be searched for, so the failure names both the
    // number and the ini file.
    if (!port.NeedsSearch()) {
        Fail("--port " + port.given + ": " + NoComPathText(port.comPort, paths_.iniPath));
        return false;
    }
    const PortInventory inventory;
    // usb:... matches the listed devices by their ids; auto probes every candidate port for a
    // keypad that answers.
    const PortPick pick =
        port.kind == PortTarget::Kind::kUsb
            ? FindUsbPort(inventory, *port.usb)
            : FindAnsweringPort(CandidatePorts(inventory, state_.Settings), state_.Settings,
                                devices_.serialPort, devices_.clock);
    if (!pick.Found()) {
        Fail("--port " + port.given + ": " + pick.error);
        return false;
    }
    // The path is stored in both places, so later loads, which lay run_ over the settings again,
    // keep it without searching again.
    run_.port->path = pick.path;
    state_.Settings.Port.path = pick.path;
    return true;
}

void LoaderCommands::SavePortSettings(SaveDelay saveDelay) {
    loader::SavePortSettings(paths_.iniPath, state_.Settings, 'R', saveDelay);
}

DeviceSearchResult LoaderCommands::SearchDevice(std::function<void(int comPort)> beforeProbe) {
    failure_.clear();
    // The search saves through this callback, to the same ini file that SavePortSettings writes.
    const DeviceSearchLinks links{
        devices_.serialPort, devices_.clock, hid_,
        [this](const PortSettings& s) { loader::SavePortSettings(paths_.iniPath, s); },
        std::move(beforeProbe)};
    DeviceSearchResult result = loader::SearchDevice(state_.Settings, state_.Identity, links);
    if (!result.Found()) {
        Fail(SearchFailureText(result));
    }
    return result;
}

std::string LoaderCommands::OpenDialogFolder() const {
    return state_.DataFolder + common::kMacroFilesFolder + "/";
}

void LoaderCommands::SetBox(Box box, const std::string& text) {
    panel_.Text(box) = text;
    ShowPanel();
}

void LoaderCommands::SetLabel(Label label, LabelColor color) {
    panel_.Color(label) = color;
    ShowPanel();
}

void LoaderCommands::SetButton(ToolButton button, bool enabled) {
    panel_.Enabled(button) = enabled;
    ShowPanel();
}

// The hourglass around blocking device work; calls nest.
void LoaderCommands::SetBusy(bool busy) {
    // A depth counter lets busy sections nest, and the panel redraws only when busy actually
    // flips: depths 0→1→2→1 cause one redraw and no more.
    busyDepth_ += busy ? 1 : -1;
    if (panel_.busy != (busyDepth_ > 0)) {
        panel_.busy = busyDepth_ > 0;
        ShowPanel();
    }
}

void LoaderCommands::ShowPanel() {
    if (window_ != nullptr) {
        window_->ShowPanel(panel_);
    }
}

void LoaderCommands::ClearLog() {
    if (window_ != nullptr) {
        window_->ClearLog();
    }
}

void LoaderCommands::ShowBar() {
    view_.ShowProgress(bar_);
}

void LoaderCommands::ClearStatusBoxes() {
    // The file name and file type boxes are not in this list, so they keep their text.
    for (Box box : {Box::kFilePort, Box::kFilePort2, Box::kBrontel, Box::kBrontel2, Box::kFirmware,
                    Box::kModelNumber, Box::kBootloader, Box::kNv, Box::kRom}) {
        panel_.Text(box).clear();
    }
    ShowPanel();
}

void LoaderCommands::SetFileLabels(LabelColor color) {
    panel_.Color(Label::kFileName) = color;
    panel_.Color(Label::kFileType) = color;
    ShowPanel();
}

void LoaderCommands::ClearLogAndBar() {
    ClearLog();
    // Rewinds the bar to zero and redraws it; the log itself is cleared only when there is a
    // window.
    bar_.position = 0;
    ShowBar();
}

// Diagnostic: compares the image of the .hex file with the one converted from the .ckd.
void LoaderCommands::CompareUserImages() {
    const UserImage& hex = state_.Files.hexImage;
    const UserImage& ckd = state_.Files.ckdImage;
    // When the lengths differ, no bytes are compared.
    if (hex.length != ckd.length) {
        prompter_.Notice("File DEBUG", "File lengths do not match!", common::MessageIcon::kWarning);
        return;
    }
    for (int i = 0; i < hex.length; ++i) {
        if (hex.data[i] != ckd.data[i]) {
            prompter_.Notice("File DEBUG", "File data does not match!",
                             common::MessageIcon::kWarning);
        }
    }
}

std::string HexByte(uint8_t value) {
    char text[3];
    // Three chars hold the two digits and the terminator; a uint8_t never needs more than two hex
    // digits.
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace loader
