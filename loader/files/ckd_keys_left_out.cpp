// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/ckd_keys_left_out.h"

#include "common/profile_file.h"
#include "loader/files/codes_text.h"

namespace loader {

namespace {

// Keys 20 to 23 are the ones the editor writes but ConvertCkdFile skips.
constexpr int kFirstKeyLeftOut = 20;
constexpr int kEditorKeyCount = 24;

}  // namespace

std::vector<int> CkdKeysLeftOut(const std::string& path) {
    std::vector<int> keys;
    const common::ProfileFile ini(path);
    if (!ini.Exists()) {
        return keys;
    }
    for (int key = kFirstKeyLeftOut; key < kEditorKeyCount; ++key) {
        const std::string section = "KEY" + std::to_string(key);
        for (const char* codes : {"Level_1_Codes", "Level_2_Codes"}) {
            // The same pair rule as the conversion applies, so a one-character codes string yields
            // no byte and does not count.
            if (!ConvertCodesText(ini.ReadString(section, codes, "")).empty()) {
                keys.push_back(key);
                // A key whose two levels both hold codes is listed once.
                break;
            }
        }
    }
    return keys;
}

std::string ExportedHexBeside(const std::string& ckdPath) {
    // "a.ckd" gives "a.hex"; a path shorter than three characters keeps nothing and gives just
    // "hex".
    const size_t keep = ckdPath.size() >= 3 ? ckdPath.size() - 3 : 0;
    return ckdPath.substr(0, keep) + "hex";
}

}  // namespace loader
