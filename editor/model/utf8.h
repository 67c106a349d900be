// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// Appends the UTF-8 form of a code point below U+10000 (all the editor shows or reads).
void AppendUtf8(std::string& out, uint32_t code);

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& text);

}  // namespace editor
