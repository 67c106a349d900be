// SPDX-License-Identifier: GPL-3.0-or-later
#include "license_lines.h"

#include <algorithm>
#include <fstream>

namespace layers {

namespace fs = std::filesystem;

namespace {

bool NeedsLicenseLine(const fs::path& path) {
    const std::string name = path.filename().string();
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".cmake" || ext == ".sh" ||
           name == "CMakeLists.txt" || path.parent_path().filename() == "scripts";
}

bool IsSkipped(const fs::path& dir) {
    const std::string name = dir.filename().string();
    return (!name.empty() && name[0] == '.') || name == "corpus" ||
           fs::exists(dir / "CMakeCache.txt");
}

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
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_directory() && IsSkipped(it->path())) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && NeedsLicenseLine(it->path()) &&
                   !HasLicenseLine(it->path())) {
            missing.push_back(it->path().lexically_relative(root).generic_string());
        }
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

}  // namespace layers
