// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

namespace editor {

// One row of the key translation table: the ASCII codes the key types without and with Shift
// (decimal texts, "-1" when the key types nothing) and the key's names.
struct TRecXlate {
    std::array<const char*, 2> AT_Codes;
    std::array<const char*, 2> Display;
};

inline constexpr int kKeyCodeCount = 111;  // key codes 0 to 110
inline constexpr int kDelayKeyTag = 111;   // the picker's delay button

// Key codes 1 to 83 are PC scan codes (set 1, US layout), 84 to 110 this table's own.
const std::array<TRecXlate, kKeyCodeCount>& KeyTranslationTable();

// AT_Codes[shifted] of a key code as a number; -1 when the key types nothing or the code is
// outside 0 to 110.
int KeyAsciiCode(int keyCode, bool shifted);

}  // namespace editor
