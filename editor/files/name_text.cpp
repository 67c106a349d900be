// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/name_text.h"

#include "editor/model/utf8.h"

#include <array>
#include <cstdint>

namespace editor {

namespace {

// Windows-1252 at 80h to 9Fh; the undefined places keep their Latin-1 code.
constexpr std::array<uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Valid UTF-8 is kept as it is; otherwise each byte is one Windows-1252 character, 80h to 9Fh
// through the table (80h gives U+20AC) and any other byte as the code point of the same value, so
// E9h gives U+00E9.
std::string NameFromFile(const std::string& stored) {
    if (IsValidUtf8(stored)) {
        return stored;
    }
    std::string out;
    for (char ch : stored) {
        const auto c = static_cast<unsigned char>(ch);
        AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

std::string NameForFile(const std::string& name) {
    std::string out = name;
    // Only CR and LF are replaced, one for one, so a CR LF pair becomes two spaces and the length
    // never changes.
    for (char& c : out) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return out;
}

}  // namespace editor
