// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cctype>

#include "common/same_path.h"

namespace common {

bool SamePathText(const std::string& a, const std::string& b) {
    // The four-iterator std::equal returns false on unequal lengths, so a prefix never matches.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Cast first, since std::tolower of a negative char is undefined.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace common
