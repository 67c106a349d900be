// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/utf8.h"

namespace editor {

// Encodes by range: below 0x80 as one byte; below 0x800 as 110xxxxx 10xxxxxx; otherwise as
// 1110xxxx followed by two 10xxxxxx bytes. For example, U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The caller must keep i below text.size(), because text[i] is read before any bounds check.
std::optional<uint32_t> DecodeUtf8Char(std::string_view text, size_t& i) {
    const auto c = static_cast<unsigned char>(text[i]);
    int follow = 0;
    uint32_t code = 0;
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Lead bytes 0xC0 and 0xC1 fall through to the rejecting else, since they could only begin
    // overlong two-byte forms. Bytes from 0xF5 up would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        follow = 1;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        follow = 2;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        follow = 3;
        code = c & 0x07;
    } else {
        return std::nullopt;
    }
    // The last continuation byte sits at i + follow, so it must lie inside text; a character cut
    // off at the end fails here.
    if (i + follow >= text.size()) {
        return std::nullopt;
    }
    for (int k = 1; k <= follow; ++k) {
        const auto f = static_cast<unsigned char>(text[i + k]);
        if ((f & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (f & 0x3F);
    }
    // Overlong forms and surrogates would read as other characters than they show.
    if ((follow == 2 && code < 0x800) || (follow == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    i += follow + 1;
    return code;
}

bool IsValidUtf8(const std::string& text) {
    size_t i = 0;
    // Stops at the first byte that starts no well-formed character. An empty string stays valid.
    while (i < text.size()) {
        if (!DecodeUtf8Char(text, i)) {
            return false;
        }
    }
    return true;
}

}  // namespace editor
