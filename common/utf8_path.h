// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace common {

// Paths are UTF-8 text inside the programs. std::filesystem::path takes a plain std::string
// in the system's narrow encoding, which on Windows is the ANSI code page, not UTF-8: these
// two say which encoding is meant, on every platform.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8String(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace common
