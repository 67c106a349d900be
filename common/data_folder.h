// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace common {

// The user's documents folder: XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// (default ~/.config), else ~/Documents. No trailing separator.
std::string DocumentsFolder();

// The shared data folder of both programs, with a trailing separator:
// <documents>/Quorvel/Padwright317/
std::string DataFolder();

inline constexpr const char* kKavloIniName = "Kavlo.ini";
inline constexpr const char* kEditorIniName = "Padwright317.ini";
inline constexpr const char* kMacroFilesFolder = "Macro_Files";
inline constexpr const char* kKeycapLabelsFolder = "Keycap_Labels";

}  // namespace common
