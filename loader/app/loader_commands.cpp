#include "loader/app/loader_commands.h"

#include <cstdio>

#include "common/data_folder.h"

namespace loader {

LoaderCommands::LoaderCommands(LoaderView& view, common::Prompter& prompter, LoaderDevices devices,
                               LoaderState& state)
    : view_(view),
      prompter_(prompter),
      devices_(devices),
      state_(state),
      transport_(devices.serialPort, devices.clock, state.Settings),
      hid_(devices.hidBackend, devices.clock) {}

std::string LoaderCommands::IniPath() const {
    return iniPath_.empty() ? state_.DataFolder + common::kKavloIniName : iniPath_;
}

void LoaderCommands::LoadPortSettings() {
    state_.Settings = loader::LoadPortSettings(IniPath());
    if (override_) {
        const int fileDelay = state_.Settings.DownloadDelay;
        override_(state_.Settings);
        if (state_.Settings.DownloadDelay != fileDelay) {
            state_.Settings.DownloadDelayClampedFrom.reset();  // the file's value is not used
        }
    }
}

std::string LoaderCommands::OpenDialogFolder() const {
    return state_.DataFolder + common::kMacroFilesFolder + "/";
}

void LoaderCommands::ClearStatusBoxes() {
    for (Box box : {Box::FilePort, Box::FilePort2, Box::Brontel, Box::Brontel2, Box::Firmware,
                    Box::ModelNumber, Box::Bootloader, Box::Nv, Box::Rom}) {
        view_.SetBoxText(box, "");
    }
}

void LoaderCommands::SetFileLabels(LabelColor color) {
    view_.SetLabelColor(Label::FileName, color);
    view_.SetLabelColor(Label::FileType, color);
}

std::string HexByte(uint8_t value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

}  // namespace loader
