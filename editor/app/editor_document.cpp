// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/editor_document.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/file_read.h"
#include "common/same_path.h"
#include "common/utf8_path.h"
#include "editor/files/definition_file.h"
#include "editor/files/definition_pair.h"
#include "editor/files/definition_text.h"
#include "editor/files/download_file.h"

namespace editor {

namespace {

std::string FileNameOf(const std::string& path) {
    return common::Utf8String(common::Utf8Path(path).filename());
}

// The .ckd that a download file at the same place belongs to: the path with its last three
// characters replaced, as the download file's own name is made.
std::string CkdPathFor(const std::string& path) {
    return path.size() < 3 ? path : path.substr(0, path.size() - 3) + "ckd";
}

}  // namespace

bool ReplacesDefinition(const std::string& hexPath, const std::string& definitionPath) {
    if (common::SamePathText(hexPath, definitionPath)) {
        return true;
    }
    std::error_code ec;
    if (std::filesystem::equivalent(common::Utf8Path(hexPath), common::Utf8Path(definitionPath),
                                    ec)) {
        return true;
    }
    // Paths the system cannot resolve (a name too long, a folder that may not be entered)
    // are not the same file for that; reading or writing them reports the reason.
    std::error_code ecA;
    std::error_code ecB;
    const auto canonicalA = std::filesystem::weakly_canonical(common::Utf8Path(hexPath), ecA);
    const auto canonicalB =
        std::filesystem::weakly_canonical(common::Utf8Path(definitionPath), ecB);
    return !ecA && !ecB && canonicalA == canonicalB;
}

bool EditorDocument::HasName() const {
    if (fileName_.empty()) {
        return false;
    }
    const std::string untitled = kUntitled;
    return !std::equal(fileName_.begin(), fileName_.end(), untitled.begin(), untitled.end(),
                       [](char x, char y) {
                           return std::tolower(static_cast<unsigned char>(x)) ==
                                  std::tolower(static_cast<unsigned char>(y));
                       });
}

void EditorDocument::New() {
    model_.Initialize();
    fileName_ = kUntitled;
    downloadPath_.clear();
    changesPending_ = false;
    lastSaveFailed_ = false;
}

FileResult EditorDocument::Open(const std::string& path) {
    FileResult result = LoadAnyDefinition(model_, path);
    if (result.status == FileResult::kDone) {
        fileName_ = path;
        // The download path follows the definition shown, so it changes only with it.
        downloadPath_ = DownloadPathFor(path);
        changesPending_ = false;
        lastSaveFailed_ = false;
    }
    return result;
}

SaveOutcome EditorDocument::SaveAs(const std::string& path, const std::string& kavloIniPath) {
    fileName_ = path;
    SaveOutcome outcome;
    const std::string hex = DownloadPathFor(path);
    if (ReplacesDefinition(hex, path)) {
        outcome.definition.status = FileResult::kFailed;
        outcome.definition.message =
            "Cannot save \"" + FileNameOf(path) +
            "\": its download file would have the same name and replace it. Save the "
            "definition under a name ending in .ckd.";
        lastSaveFailed_ = true;
        return outcome;
    }
    // Both files or neither: a definition beside an older download file would have Download
    // send the old image.
    FileResult pair = SaveDefinitionPair(model_, path, hex, kavloIniPath);
    lastSaveFailed_ = !pair.Ok();
    if (!pair.Ok()) {
        outcome.definition = std::move(pair);
        return outcome;
    }
    changesPending_ = false;
    outcome.download.warnings = std::move(pair.warnings);
    downloadPath_ = hex;
    return outcome;
}

FileResult EditorDocument::SaveDefinitionOnly(const std::string& path) {
    fileName_ = path;
    FileResult result = SaveAnyDefinition(model_, path);
    lastSaveFailed_ = !result.Ok();
    if (result.Ok()) {
        changesPending_ = false;
        downloadPath_.clear();
    }
    return result;
}

std::string EditorDocument::DownloadFileOwner(const std::string& path) {
    const std::string ckd = CkdPathFor(path);
    const std::string hex = DownloadPathFor(path);
    std::error_code ec;
    if (ckd == path || ReplacesDefinition(ckd, path) ||
        !std::filesystem::is_regular_file(ckd, ec) || !std::filesystem::is_regular_file(hex, ec)) {
        return {};
    }
    std::string onDisk;
    if (common::ReadFileInto(hex, onDisk) != common::FileReadStatus::kOk) {
        return {};
    }
    TKeypadClass other;
    if (!LoadAnyDefinition(other, ckd).Ok()) {
        return {};
    }
    other.ComputeLevelSwitchSlots();
    return DownloadFileText(other) == onDisk ? ckd : std::string();
}

}  // namespace editor
