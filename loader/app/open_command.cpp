// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "loader/app/loader_commands.h"

namespace loader {

bool LoaderCommands::ReadFile(const std::string& path, OpenOrigin origin) {
    // The type from the extension only fills the type box; the type the read reports decides which
    // per-kind state changes.
    FileType type = DeviceFileTypeOfPath(path);
    if (type != kFileNone) {
        // The kind shows before a long read starts.
        SetBox(Box::kFileType, DeviceFileTypeText(type, origin));
    }
    OpenFileOutcome outcome = OpenDeviceFile(path, origin, state_.Files, log_);
    if (!outcome.Succeeded()) {
        Fail(outcome.problem);
    }
    // With no kind there is nothing to index ReadOk, ReadProblem or readPath_ by, so only the
    // failure reason remains.
    if (outcome.fileType == kFileNone) {
        return false;
    }
    // Success and problem are kept for each kind separately, so a failed read of one kind leaves
    // the flags of the others as they were.
    state_.ReadOk[outcome.fileType] = outcome.Succeeded();
    state_.ReadProblem[outcome.fileType] = outcome.problem;
    readPath_[outcome.fileType] = path;
    if (outcome.fileType == kFileCkd && outcome.Succeeded()) {
        NoteCkdKeysLeftOut(path);
    }
    SetFileLabels(outcome.Succeeded() ? LabelColor::kGreen : LabelColor::kRed);
    // A failed read notes an empty path for its kind.
    NoteOpenedFile(outcome.Succeeded() ? path : std::string(), outcome.fileType);
    return outcome.Succeeded();
}

void LoaderCommands::HoldCompiledImage(const std::string& path, const std::vector<uint8_t>& image) {
    failure_.clear();
    // An image longer than the capacity is cut to fit; the buffer is zeroed first, so no bytes of
    // an earlier image remain past length.
    const size_t length = std::min(image.size(), static_cast<size_t>(kUserImageCapacity));
    UserImage& held = state_.Files.hexImage;
    held.data.fill(0);
    std::copy_n(image.begin(), length, held.data.begin());
    held.length = static_cast<int>(length);
    // Kind, read flag, problem and path are all set exactly as a successful .hex read would leave
    // them.
    state_.Files.fileType = kFileHex;
    state_.ReadOk[kFileHex] = true;
    state_.ReadProblem[kFileHex].clear();
    readPath_[kFileHex] = path;
    SetBox(Box::kFileName, path);
    log_.LogProgress("\r\nCompiled \"" + path + "\" in memory: " + std::to_string(length) +
                     " bytes, the image the editor's Save would export (nothing written).");
    SetFileLabels(LabelColor::kGreen);
    NoteOpenedFile(path, kFileHex);
}

bool LoaderCommands::OpenFile(const FileChooser& choose) {
    failure_.clear();
    ClearLog();
    log_.LogProgress("\r\nOpen data file:");
    // The chooser starts in the macro folder; on cancel the command logs it, records "cancelled"
    // and returns before any box changes.
    std::optional<std::string> chosen = choose(OpenDialogFolder());
    if (!chosen) {
        log_.LogProgress("\r\n...Cancelled.");
        Fail("cancelled");
        return false;
    }
    SetBox(Box::kFileName, *chosen);
    return ReadFile(*chosen, OpenOrigin::kOpenCommand);
}

}  // namespace loader
