// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace editor {

// The editor's per-user folders, each with a trailing separator.
struct EditorFolders {
    std::string data;          // <documents>/Quorvel/Padwright317/
    std::string macroFiles;    // data + "Macro_Files/"
    std::string keycapLabels;  // data + "Keycap_Labels/"
    // One line per folder that could not be created: the folder and the system's reason.
    std::vector<std::string> errors;
};

// Works out the folders below dataFolder (which ends with a separator) and creates the
// missing ones, parents included. With withSubfolders false only the data folder itself is
// created. A folder that cannot be created is listed in errors; the others are still made.
EditorFolders BuildEditorFolders(const std::string& dataFolder, bool withSubfolders);

// The message shown when folders could not be created.
std::string FolderErrorMessage(const std::vector<std::string>& errors);

}  // namespace editor
