// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace editor {

// The key code (of the key translation table) of the PC key that types a character on a US
// keyboard: letters of both cases give the same key, "*" and "+" give the numeric keypad's
// keys, Tab, CR and Escape their keys. 0 for every other code below 128 (such characters are
// ignored); codes of 128 and above are not in the table and give 0 too.
int KeyCodeForTypedChar(int charCode);

}  // namespace editor
