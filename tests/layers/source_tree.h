// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string_view>

namespace layers {

// Calls visit for every regular file below root. Hidden folders and build trees (a folder
// with a CMakeCache.txt, wherever it is) hold nothing of ours and are not entered; nor are the
// folders named in skip.
void ForEachTreeFile(const std::filesystem::path& root,
                     const std::function<void(const std::filesystem::path&)>& visit,
                     std::initializer_list<std::string_view> skip = {});

}  // namespace layers
