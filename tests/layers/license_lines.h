// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// The C++ sources, build files and scripts below root whose first three lines do not name
// the tree's licence (the line "SPDX-License-Identifier: GPL-3.0-or-later" in a comment).
// Hidden folders, build trees and fuzz corpora are not looked at.
std::vector<std::string> FilesWithoutLicenseLine(const std::filesystem::path& root);

}  // namespace layers
