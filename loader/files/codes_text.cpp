// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/codes_text.h"

namespace loader {

uint8_t HexDigitValue(char c) {
    // '7' (55) gives 7, 'B' (66) gives 18 and then 11, and 'b' (98) gives 50 and then 11.
    auto v = static_cast<uint8_t>(static_cast<uint8_t>(c) - 48);
    if (v > 41) {
        v = static_cast<uint8_t>(v - 39);
    } else if (v > 9) {
        v = static_cast<uint8_t>(v - 7);
    }
    return v;
}

std::vector<uint8_t> ConvertCodesText(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // The loop stops while a pair remains, so "1B2" gives the single byte 0x1B.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(
            static_cast<uint8_t>(16 * HexDigitValue(text[i]) + HexDigitValue(text[i + 1])));
    }
    return bytes;
}

}  // namespace loader
