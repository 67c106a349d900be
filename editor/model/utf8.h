// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace editor {

// Appends the UTF-8 form of a code point below U+10000 (all the editor shows or reads).
void AppendUtf8(std::string& out, uint32_t code);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& text);

// Decodes one well-formed UTF-8 character at text[i]: its code point, with i moved past it;
// nullopt (i unchanged) for a byte that starts none.
std::optional<uint32_t> DecodeUtf8Char(std::string_view text, size_t& i);

}  // namespace editor
