// SPDX-License-Identifier: GPL-3.0-or-later
// Codes text, as the editor parses it into macro entries and as the loader converts it into
// bytes: any text, any command prefix.
#include <string>

#include "editor/files/definition_file.h"
#include "loader/files/codes_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    editor::TKeypadClass model;
    model.SetCmdPrefix(data[0]);
    model.SetKey(static_cast<uint8_t>(data[0] % 24));
    editor::ParseMacroCodes(model, text);
    model.MakeCodesAt(model.Key(), 0);
    loader::ConvertCodesText(text);
    return 0;
}
