// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/entry_display.h"

#include <array>
#include <cstdio>

#include "editor/model/macro_entry.h"
#include "editor/model/utf8.h"

namespace editor {

namespace {

// Names of the control codes 0 to 32 (the two spaces inside the "^" names belong to them).
constexpr std::array<const char*, 33> kControlNames = {
    "^@  00h",  "^A  01h", "^B  02h", "^C  03h", "^D  04h", "^E  05h", "^F  06h",
    "Bel",      "BS",      "Tab",     "LF",      "^K  0Bh", "^L  0Ch", "CR",
    "^N  0Eh",  "^O  0Fh", "^P  10h", "^Q  11h", "^R  12h", "^S  13h", "^T  14h",
    "^U  15h",  "^V  16h", "^W  17h", "^X  18h", "^Y  19h", "^Z  1Ah", "Esc",
    "^\\  1Ch", "^]  1Dh", "^^  1Eh", "^_  1Fh", "Space"};

std::string CommandText(int32_t entry) {
    switch (entry) {
        case kLedOff:
            return "led off";
        case kLedOn:
            return "led on";
        case kLedFlash:
            return "led flash";
        case kEscapedAtSign:
            return "@@";
        default: {
            // Commands only a definition file brings in: shown by their command byte.
            char text[16];
            std::snprintf(text, sizeof text, "Cmd %02Xh", static_cast<unsigned>(entry & 0xFF));
            return text;
        }
    }
}

// Codes with no visible glyph of their own: the C1 control codes, the no-break space and the
// soft hyphen would show as empty cells or boxes that cannot be told apart.
bool HasNoGlyph(int32_t entry) {
    return (entry >= 0x80 && entry <= 0xA0) || entry == 0xAD;
}

}  // namespace

std::string EntryDisplayText(int32_t entry, bool viewInHex) {
    if (entry < 0) {
        return " ";
    }
    if (viewInHex) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(entry));
        return text;
    }
    if (entry >= 0x1000) {
        if ((entry & kDelayBit) != 0) {
            return "Dly " + std::to_string((entry - kDelayBit) * 4);
        }
        if (!IsCommand(entry)) {
            return "Beep" + std::to_string((entry - kBeepBit) * 4);
        }
        return CommandText(entry);
    }
    if (entry <= 32) {
        return kControlNames[entry];
    }
    if (entry == 127) {
        return "Del";
    }
    if (HasNoGlyph(entry)) {
        char text[8];
        std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(entry));
        return text;
    }
    std::string text;
    AppendUtf8(text, static_cast<uint32_t>(entry));
    return text;
}

}  // namespace editor
