// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "editor/model/keypad_model.h"

namespace editor {

// What the editor copies: some entries of a macro, a whole macro (with its name and
// auto-repeat flag) or a whole key (both levels and the key type). Entries and Macro use
// level 1 of key.
struct ClipData {
    enum class Kind { kEntries, kMacro, kKey };
    Kind kind = Kind::kEntries;
    TKeyDataRec key;
};

// The plain text for other programs: the codes text for entries and a macro; for a key its
// section as a definition file holds it ("[KEY<key>]" and its values), so either can go into
// a file or a message.
std::string ClipPlainText(const ClipData& data, uint8_t prefix, int key);

// The editor's own form: everything, with the prefix the codes are written under.
std::string ClipPrivateText(const ClipData& data, uint8_t prefix);
std::optional<ClipData> ReadClipPrivateText(const std::string& text);

// Plain text from anywhere, read under the definition's prefix: a key section of a definition
// file gives a key. Nothing for any other text (a paste into the grid types that as it is:
// codes text from outside is no longer taken for codes, "1234" is four digits), and nothing
// for a key section that is not sound throughout.
std::optional<ClipData> ReadClipPlainText(const std::string& text, uint8_t prefix);

// The entries of a macro, up to its end.
std::vector<int32_t> MacroEntriesOf(const TMacroData& macro);

}  // namespace editor
