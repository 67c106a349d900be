// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/loader_commands.h"

#include <filesystem>

namespace loader {

bool LoaderCommands::ReadFile(const std::string& path, OpenOrigin origin) {
    // A record names the file even when it could not be read.
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    triedPath_ = ec ? path : absolute.lexically_normal().string();
    fileChecked_ = false;
    FileType type = DeviceFileTypeOfPath(path);
    if (type != kFileNone) {
        // The kind shows before a long read starts.
        SetBox(Box::kFileType, DeviceFileTypeText(type, origin));
    }
    OpenFileOutcome outcome = OpenDeviceFile(path, origin, state_.Files, log_);
    if (!outcome.Succeeded()) {
        Fail(outcome.problem, FailureKind::kFile);
    }
    if (outcome.fileType == kFileNone) {
        return false;
    }
    state_.ReadOk[outcome.fileType] = outcome.Succeeded();
    state_.ReadProblem[outcome.fileType] = outcome.problem;
    readPath_[outcome.fileType] = path;
    if (outcome.fileType == kFileCkd && outcome.Succeeded()) {
        NoteCkdKeysLeftOut(path);
    }
    SetFileLabels(outcome.Succeeded() ? LabelColor::kGreen : LabelColor::kRed);
    NoteOpenedFile(outcome.Succeeded() ? path : std::string(), outcome.fileType);
    return outcome.Succeeded();
}

bool LoaderCommands::OpenFile(const FileChooser& choose) {
    failure_.clear();
    ClearLog();
    log_.LogProgress("\r\nOpen data file:");
    std::optional<std::string> chosen = choose(OpenDialogFolder());
    if (!chosen) {
        log_.LogProgress("\r\n...Cancelled.");
        Fail("cancelled", FailureKind::kCancelled);
        return false;
    }
    SetBox(Box::kFileName, *chosen);
    return ReadFile(*chosen, OpenOrigin::kOpenCommand);
}

}  // namespace loader
