// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/editor_folders.h"

#include <filesystem>
#include <system_error>

#include "common/data_folder.h"
#include "common/utf8_path.h"

namespace editor {

namespace {

// The is_directory check also catches a path that exists as something other than a folder,
// reported as "it is not a folder". Without it, the error code may stay clear in that case.
void MakeFolder(const std::string& folder, std::vector<std::string>& errors) {
    std::error_code ec;
    std::filesystem::create_directories(common::Utf8Path(folder), ec);
    if (ec || !std::filesystem::is_directory(common::Utf8Path(folder))) {
        std::string reason = ec ? ec.message() : "it is not a folder";
        errors.push_back(folder + ": " + reason);
    }
}

}  // namespace

// A missing trailing '/' is added. An empty dataFolder stays empty, which leaves the subfolder
// paths relative.
EditorFolders BuildEditorFolders(const std::string& dataFolder, bool withSubfolders) {
    EditorFolders f;
    f.data = dataFolder;
    if (!f.data.empty() && f.data.back() != '/') {
        f.data += '/';
    }
    f.macroFiles = f.data + common::kMacroFilesFolder + "/";
    f.keycapLabels = f.data + common::kKeycapLabelsFolder + "/";
    MakeFolder(f.data, f.errors);
    // The subfolders are tried only when the data folder was made without an error.
    if (withSubfolders && f.errors.empty()) {
        MakeFolder(f.macroFiles, f.errors);
        MakeFolder(f.keycapLabels, f.errors);
    }
    return f;
}

// A heading line, then one line per failed folder, naming the folder and the reason.
std::string FolderErrorMessage(const std::vector<std::string>& errors) {
    std::string text = "Could not create the editor's data folder:";
    for (const std::string& e : errors) {
        text += "\n" + e;
    }
    return text;
}

}  // namespace editor
