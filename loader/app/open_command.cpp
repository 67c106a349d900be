#include "loader/app/loader_commands.h"

namespace loader {

bool LoaderCommands::OpenFile(const std::string& path, OpenOrigin origin) {
    FileType type = DeviceFileTypeOfPath(path);
    if (type != kFileNone) {
        // The kind shows before a long read starts.
        view_.SetBoxText(Box::FileType, DeviceFileTypeText(type, origin));
        view_.Repaint();
    }
    OpenFileOutcome outcome = OpenDeviceFile(path, origin, state_.Files, view_);
    if (outcome.fileType == kFileNone) {
        return false;
    }
    state_.ReadOk[outcome.fileType] = outcome.Succeeded();
    state_.ReadProblem[outcome.fileType] = outcome.problem;
    SetFileLabels(outcome.Succeeded() ? LabelColor::Green : LabelColor::Red);
    return outcome.Succeeded();
}

void LoaderCommands::btnOpenClick() {
    view_.ClearLog();
    view_.LogProgress("\r\nOpen data file:");
    std::optional<std::string> chosen = view_.ChooseDeviceFile(OpenDialogFolder());
    if (!chosen) {
        view_.LogProgress("\r\n...Cancelled.");
        return;
    }
    view_.SetBoxText(Box::FileName, *chosen);
    OpenFile(*chosen, OpenOrigin::kOpenCommand);
}

}  // namespace loader
