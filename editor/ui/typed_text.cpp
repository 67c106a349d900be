// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/typed_text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "editor/model/key_translation.h"
#include "editor/model/utf8.h"
#include "editor/ui/typed_key_codes.h"

namespace editor {

namespace {

// Every line break becomes CR, which KeyCodeForTypedChar maps to the Enter key's code 28.
constexpr uint32_t kEnterChar = '\r';
// Each character is inserted at position 0 of a macro emptied after the previous character.
constexpr int32_t kTypedFreshMacro = 0;

// The linear search keeps the codes in first-seen order and lists each one once.
void NoteUnsendable(TypedText& out, uint32_t code) {
    if (std::find(out.unsendable.begin(), out.unsendable.end(), code) == out.unsendable.end()) {
        out.unsendable.push_back(code);
    }
}

}  // namespace

bool IsShiftedChar(int keyCode, int charCode) {
    // A key whose character is the same with and without Shift does not count as shifted.
    return KeyAsciiCode(keyCode, true) == charCode && KeyAsciiCode(keyCode, false) != charCode;
}

TypedText EntriesForTypedText(const std::string& utf8, const TKeypadClass& model) {
    TypedText out;
    if (!IsValidUtf8(utf8)) {
        out.readable = false;
        return out;
    }
    // Each character goes through the same translation as a key typed into the grid, on an
    // empty macro of a scratch definition under the same prefix, so nothing differs from typing.
    TKeypadClass scratch;
    scratch.SetCmdPrefix(model.CmdPrefix());
    const std::string_view text(utf8);
    size_t i = 0;
    while (i < text.size()) {
        // The text was checked as valid UTF-8 above, so a character is decoded each time and i
        // moves past its bytes.
        uint32_t code = *DecodeUtf8Char(text, i);
        if (code == '\n' || code == '\r') {
            // A line break of any platform is one Enter.
            if (code == '\r' && i < text.size() && text[i] == '\n') {
                ++i;
            }
            code = kEnterChar;
        }
        int32_t value = 0;
        bool shifted = false;
        // Both "a" and "A" give key 30; Shift is set only for the one that key types shifted.
        // Codes 128 to 255 pass as their own values with no Shift.
        if (code < 128) {
            value = KeyCodeForTypedChar(static_cast<int>(code));
            shifted = value > 0 && IsShiftedChar(value, static_cast<int>(code));
        } else if (code <= 255) {
            value = static_cast<int32_t>(code);
        }
        // Codes above 255 and ASCII characters no key types leave value at 0.
        if (value <= 0) {
            NoteUnsendable(out, code);
            continue;
        }
        TInsertKeyState state;
        state.PcShiftDown = shifted;
        int32_t position = kTypedFreshMacro;
        // On success the entries are copied out and the scratch macro is emptied so the next
        // character starts from nothing; a rejected insert notes the character as unsendable.
        if (scratch.TryInsertKey(position, value, state) == TInsertResult::kInserted) {
            const std::vector<int32_t> typed = scratch.MacroEntries();
            out.entries.insert(out.entries.end(), typed.begin(), typed.end());
            while (scratch.NumOfElements() > 0) {
                scratch.RemoveKey(0);
            }
        } else {
            NoteUnsendable(out, code);
        }
    }
    return out;
}

std::string CharacterName(uint32_t code) {
    char hex[16];
    // Sixteen bytes hold "U+" with up to eight hex digits and the terminator.
    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
    // C0 controls, DEL and C1 controls are named only by number and not printed.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        return std::string("control character ") + hex;
    }
    if (code >= 0x10000) {
        return hex;  // the editor writes no character past U+FFFF
    }
    // A printable character is shown quoted with its number: 0xE9 gives "é" (U+00E9).
    std::string shown = "\"";
    AppendUtf8(shown, code);
    return shown + "\" (" + hex + ")";
}

}  // namespace editor
