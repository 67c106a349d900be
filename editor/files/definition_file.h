// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "editor/files/file_result.h"
#include "editor/model/keypad_model.h"

namespace common {
class ProfileFile;
}

namespace editor {

// Reads the custom key definition file (.ckd) at path into model. The file is read into a
// fresh definition that replaces model only when the whole file was read, so a failed load
// leaves the previous definition (and the cursor) untouched. A missing file gives NotFound
// and changes nothing. bViewInHex is kept. A file larger than any definition can be is
// refused unread. Macros cut to what fits are listed in the result's notes.
FileResult LoadDefinitionFile(TKeypadClass& model, const std::string& path);

// Writes model to path (other sections and keys of an existing file stay) and recomputes the
// level-switch key slots. The file is replaced atomically: a refused write leaves the old file
// whole and gives Failed with the platform's message naming the file.
FileResult SaveDefinitionFile(TKeypadClass& model, const std::string& path);

// What SaveDefinitionFile would write to path, into text, without writing it (the level-switch
// key slots are recomputed all the same). Fails as the save does, before any write, when the
// file there cannot be read or is UTF-16 text.
FileResult DefinitionFileText(TKeypadClass& model, const std::string& path, std::string& text);

// Appends the entries of a codes text to the current macro, inserting at the front position
// moving on; entries that do not fit are dropped. Returns false when the text was not sound
// throughout (a character that is not a hexadecimal digit, an odd digit at the end, a delay or
// beep without its parameter): what came before is kept, nothing is invented from the rest.
// dropped, when given, counts the entries that did not fit.
bool ParseMacroCodes(TKeypadClass& model, const std::string& text, int* dropped = nullptr);

// The entries of a codes text under a prefix, read as ParseMacroCodes reads them (without the
// 100-byte budget); sound is false when the text is not sound throughout, and entries then
// hold those before the fault.
struct MacroCodes {
    std::vector<int32_t> entries;
    bool sound = true;
};
MacroCodes ReadMacroCodes(const std::string& text, uint8_t prefix);

// One key's values in a section, as the file holds them (KeyType, then per level the
// auto-repeat flag, the codes text and the name).
void WriteKeySection(common::ProfileFile& ini, const std::string& section, const TKeyDataRec& key,
                     uint8_t prefix);
// Reads such a section into key `key` of model, with the model's prefix; a macro whose codes
// are not readable to the end adds a warning. dropped, when given, counts the entries that
// did not fit their macro; cut, when given, gets a line naming each macro that lost entries.
void ReadKeySection(const common::ProfileFile& ini, const std::string& section, int key,
                    TKeypadClass& model, std::vector<std::string>& warnings, int* dropped = nullptr,
                    std::vector<std::string>* cut = nullptr);

}  // namespace editor
