#include "loader/app/loader_commands.h"

namespace loader {

void LoaderCommands::btnOpenClick() {
    view_.ClearLog();
    view_.LogProgress("\r\nOpen data file:");
    std::optional<std::string> chosen = view_.ChooseDeviceFile(OpenDialogFolder());
    if (!chosen) {
        view_.LogProgress("\r\n...Cancelled.");
        return;
    }
    const std::string& path = *chosen;
    view_.SetBoxText(Box::FileName, path);
    std::optional<FileKind> kind = FileKindOfPath(path);
    if (!kind) {
        view_.LogProgress("\r\nINVALID FILE TYPE.");
        return;
    }
    state_.FileType = kind->type;
    view_.SetBoxText(Box::FileType, kind->openText);
    view_.Repaint();
    if (kind->type == kFileUpg) {
        state_.Upgrade.version = 0;
    }
    if (ReadDeviceFile(*kind, path) != 0) {
        view_.LogProgress("\r\n...File read failed.");
        SetFileLabels(LabelColor::Red);
        return;
    }
    if (kind->type == kFileUpg) {
        uint8_t v = state_.Upgrade.version;
        view_.LogProgress("...File read successfully. New version will be: " +
                          std::to_string(v >> 4) + "." + std::to_string(v & 0x0F) + "x.");
    } else {
        view_.LogProgress("\r\n...File read successfully.");
    }
    SetFileLabels(LabelColor::Green);
}

}  // namespace loader
