// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// One folder of the source tree: the folders its files may include from (its own folder is
// always allowed) and whether it may use Qt.
struct FolderRule {
    std::string folder;
    bool qt = false;
    std::vector<std::string> mayInclude;
};

// Checks every C++ file below root against the rules: each quoted include of a file of the
// tree must lie in the file's own folder or in one it may include; a Qt header only where Qt
// is allowed; and every folder with sources must have a rule. A file belongs to the rule of
// the longest folder that holds it. Returns one line per breach.
// Hidden folders and build trees are not looked at.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root,
                                       const std::vector<FolderRule>& rules);

// The source files (.cpp) below root that no CMakeLists.txt of their folder, or of a folder
// above it, names: files the build would silently leave out.
std::vector<std::string> UnlistedSources(const std::filesystem::path& root);

}  // namespace layers
