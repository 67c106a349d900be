#pragma once

#include <string>

#include "editor/files/file_result.h"
#include "editor/model/keypad_model.h"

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

// Appends the entries of a codes text to the current macro, inserting at the front position
// moving on; entries that do not fit are dropped (and *dropped set, if given). Returns false
// when the text was not sound throughout (a character that is not a hexadecimal digit, an odd
// digit at the end, a delay or beep without its parameter): what came before is kept, nothing
// is invented from the rest.
bool ParseMacroCodes(TKeypadClass& model, const std::string& text, bool* dropped = nullptr);

}  // namespace editor
