// SPDX-License-Identifier: GPL-3.0-or-later
#include "source_tree.h"

#include <algorithm>
#include <string>

namespace layers {

namespace fs = std::filesystem;

void ForEachTreeFile(const fs::path& root, const std::function<void(const fs::path&)>& visit,
                     std::initializer_list<std::string_view> skip) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        if (it->is_directory()) {
            const std::string name = it->path().filename().string();
            if ((!name.empty() && name[0] == '.') ||
                std::find(skip.begin(), skip.end(), name) != skip.end() ||
                fs::exists(it->path() / "CMakeCache.txt")) {
                // The folder is still visited but not descended into, so none of its files reach
                // visit: dot folders, names in skip, and folders holding a CMakeCache.txt.
                it.disable_recursion_pending();
            }
        } else if (it->is_regular_file()) {
            visit(it->path());
        }
    }
}

}  // namespace layers
