// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace loader {

// The loader's digit rule for codes strings: in 8-bit arithmetic the character code minus 48,
// less another 39 above 41 or another 7 above 9, so both letter cases give 10 to 15.
uint8_t HexDigitValue(char c);

// The bytes of a codes string read as consecutive character pairs; an odd last character is
// ignored.
std::vector<uint8_t> ConvertCodesText(std::string_view text);

}  // namespace loader
