// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace common {

std::string Trim(std::string_view text);
// The same without a copy: a view of text without the surrounding blanks.
std::string_view TrimView(std::string_view text);
std::string ToUpperAscii(std::string_view text);
inline char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool EqualsNoCase(std::string_view a, std::string_view b);
// Value of a hexadecimal digit (either case); -1 for any other character.
int HexDigitValue(char c);

}  // namespace common
