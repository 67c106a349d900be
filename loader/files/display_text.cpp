// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/display_text.h"

#include <algorithm>

namespace loader {

std::string DisplayText(std::string_view value) {
    std::string text;
    if (value.empty() || value[0] != '%') {
        return text;
    }
    // The last character of the value never starts a character of the text: it is the closing
    // '%' or, when there is none, dropped.
    size_t i = 1;
    while (i + 1 < value.size()) {
        if (value[i] != '%') {
            text += value[i++];
        } else if (value[i + 1] == '%') {
            text += '%';
            i += 2;
        } else {
            break;
        }
    }
    return text;
}

void FillDisplayField(std::span<uint8_t, kDisplayFieldSize> field, std::string_view line1,
                      std::string_view line2) {
    std::fill(field.begin(), field.end(), uint8_t{' '});
    std::string both = std::string(line1) + std::string(line2);
    size_t n = std::min(both.size(), field.size());
    std::copy_n(both.begin(), n, field.begin());
}

}  // namespace loader
