// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/utf8.h"

namespace editor {

// The readable notation of a macro: characters as themselves, everything else in braces:
// {Enter}, {Tab}, {Esc}, {^A}, {Delay 200 ms}, {Beep 3}, {LED on}, {@} (the at-sign written
// with the command prefix), {Cmd 0Bh}, bytes without a glyph as {80h}, and {{ }} for the
// braces themselves. A space at either end is written {Space}, so that trimming a line never
// changes a macro. The notation reads back to exactly the entries it was written from.

// The notation of one macro's entries under a command prefix.
std::string MacroNotation(const std::vector<int32_t>& entries, uint8_t prefix);

// The notation of one entry, as it stands inside a macro (not at either end).
std::string EntryNotation(int32_t entry, uint8_t prefix);

// A macro read from its notation. When error is not empty, column (1-based, counted in
// characters from the start of the text) shows where reading stopped and entries is empty.
struct NotationResult {
    std::vector<int32_t> entries;
    std::string error;
    int column = 0;
    bool Ok() const { return error.empty(); }
};

// Reads a macro's notation under a command prefix. Under the default prefix a plain "@" is
// the escaped at-sign (the same bytes on the keypad; "{40h}" is the plain byte). A macro
// longer than the 100-byte budget is refused at the entry that overflows it.
NotationResult ReadMacroNotation(std::string_view text, uint8_t prefix);

}  // namespace editor
