// SPDX-License-Identifier: GPL-3.0-or-later
#include "license_lines.h"

#include <algorithm>
#include <fstream>

#include "source_tree.h"

namespace layers {

namespace fs = std::filesystem;

namespace {

// Chooses files by extension or name: C++ headers and sources, CMake files, shell scripts, any
// CMakeLists.txt, and every file directly inside a folder named scripts, whatever its extension.
bool NeedsLicenseLine(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".cmake" || ext == ".sh" ||
           name == "CMakeLists.txt" || path.parent_path().filename() == "scripts";
}

// Only the first three lines are searched, so a licence line placed lower counts as missing; a
// file that cannot be opened yields no lines and counts as missing too.
bool HasLicenseLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
        if (line.find("SPDX-License-Identifier: GPL-3.0-or-later") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> FilesWithoutLicenseLine(const fs::path& root) {
    std::vector<std::string> missing;
    // Fuzz corpora are data, not source.
    ForEachTreeFile(root,
                    [&](const fs::path& file) {
                        if (NeedsLicenseLine(file) && !HasLicenseLine(file)) {
                            missing.push_back(file.lexically_relative(root).generic_string());
                        }
                    },
                    {"corpus"});
    // Sorted so the result does not depend on the order in which the directory walk returns files.
    std::sort(missing.begin(), missing.end());
    return missing;
}

}  // namespace layers
