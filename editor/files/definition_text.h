// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "editor/files/file_result.h"
#include "editor/model/keypad_content.h"
#include "editor/model/keypad_model.h"

namespace editor {

// The text form of a definition: line-based, one line per key and level in the readable
// macro notation, comments allowed; documented in docs/definition_text.md. It holds exactly
// what a .ckd file holds, so .ckd -> text -> .ckd and text -> .ckd -> text change nothing.
inline constexpr const char* kDefinitionTextTag = "brontel-keypad-text";
inline constexpr int kDefinitionTextVersion = 1;

// One global property as the text form and the listings show it.
struct PropertyText {
    std::string name;     // as in the text form: "baud-rate"
    std::string label;    // for a person: "Baud rate"
    int value = 0;        // the model's number
    std::string shown;    // the number as written: "3", "40h"
    std::string meaning;  // "9600 baud"; empty when the number says it all or is unknown
    bool unit = false;    // meaning is the number's unit ("ms"), not another name for it
    // "3 (9600 baud)", "20 ms", "317": the value as a listing shows it.
    std::string Shown() const;
};
std::vector<PropertyText> PropertyTexts(const TKeypadProperties& properties);

// The name of a key type: "normal", "shift", "toggle", or the number.
std::string KeyTypeName(int type);

// A name in double quotes, with \" \\ and \xHH escapes, as the text form writes it.
std::string QuoteName(const std::string& name);

// The text form of a definition.
// heldDelay false: the content comes from a download image, which holds no download delay, so
// the text leaves that line out rather than write a value the file never held.
std::string DefinitionToText(const TKeypadContent& content, bool heldDelay = true);

// A text form read back. On failure line and column (1-based, columns counted in characters)
// show where, and message says what is wrong there.
struct DefinitionTextResult {
    TKeypadContent content;
    std::string message;
    int line = 0;
    int column = 0;
    bool Ok() const { return message.empty(); }
    // "line L, column C: message"
    std::string Where() const;
};
DefinitionTextResult DefinitionFromText(const std::string& text);

// Whether the bytes are a definition in text form: its first line that is neither blank nor
// a comment starts with the tag.
bool LooksLikeDefinitionText(const std::string& contents);

// Reads a text form file into model (as LoadDefinitionFile: the model changes only when the
// whole file was read; NotFound for a missing file).
FileResult LoadDefinitionText(TKeypadClass& model, const std::string& path);
// Writes the model's text form to path, replacing the file atomically, and recomputes the
// level-switch key slots as a .ckd save does.
FileResult SaveDefinitionText(TKeypadClass& model, const std::string& path);

// Open and Save for either form. Loading looks at the file's contents; saving writes the text
// form when the file at path is one already, or when there is none and the name ends in
// ".txt", and a .ckd otherwise.
FileResult LoadAnyDefinition(TKeypadClass& model, const std::string& path);
FileResult SaveAnyDefinition(TKeypadClass& model, const std::string& path);
bool SavesAsText(const std::string& path);

}  // namespace editor
