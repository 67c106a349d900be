// SPDX-License-Identifier: GPL-3.0-or-later
// The text form of a definition, both ways: a definition the editor opens (.ckd) is written as
// text and read back to the same download image; a text that reads is written again to the
// same text.
#include <cstdlib>
#include <string>

#include "editor/files/definition_file.h"
#include "editor/files/definition_text.h"
#include "editor/files/download_file.h"
#include "fuzz/fuzz_file.h"

namespace {

std::vector<uint8_t> ImageOf(const editor::TKeypadContent& content) {
    editor::TKeypadClass model;
    model.SetContent(content);
    model.ComputeLevelSwitchSlots();
    return editor::BuildUserImage(model);
}

// text -> model -> text gives the same text, and that text reads to the same model.
void TextRoundTrip(const std::string& input) {
    const editor::DefinitionTextResult read = editor::DefinitionFromText(input);
    if (!read.Ok()) {
        return;
    }
    const std::string text = editor::DefinitionToText(read.content);
    const editor::DefinitionTextResult again = editor::DefinitionFromText(text);
    if (!again.Ok() || !(again.content == read.content) ||
        editor::DefinitionToText(again.content) != text) {
        std::abort();
    }
}

// .ckd -> model -> text -> model gives the same image.
void DefinitionRoundTrip(const uint8_t* data, size_t size) {
    static fuzz::FuzzFile input(".ckd");
    editor::TKeypadClass model;
    if (!editor::LoadDefinitionFile(model, input.Write(data, size)).Ok()) {
        return;
    }
    const std::string text = editor::DefinitionToText(model.Content());
    const editor::DefinitionTextResult read = editor::DefinitionFromText(text);
    if (!read.Ok() || ImageOf(read.content) != ImageOf(model.Content())) {
        std::abort();
    }
    TextRoundTrip(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (editor::LooksLikeDefinitionText(input)) {
        TextRoundTrip(input);
    } else {
        DefinitionRoundTrip(data, size);
    }
    return 0;
}
