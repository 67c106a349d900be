// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/keypad_model.h"

namespace editor {

// Whether a typed character is the one its key types with Shift (so the key must be
// translated shifted to give it back).
bool IsShiftedChar(int keyCode, int charCode);

// Text from another program, as the grid would take it typed on the PC keyboard with no
// modifier button pressed: each character becomes the entry of the key that types it, a line
// break becomes Enter, a character of 128 to 255 its own code. Characters no key types (other
// control characters, characters above 255) are listed in unsendable, once each, in order.
struct TypedText {
    std::vector<int32_t> entries;
    std::vector<uint32_t> unsendable;
    bool readable = true;  // false when the text is not well-formed UTF-8
};
TypedText EntriesForTypedText(const std::string& utf8, const TKeypadClass& model);

// How a message names a character: "X" for one that prints, U+XXXX or its name otherwise.
std::string CharacterName(uint32_t code);

}  // namespace editor
