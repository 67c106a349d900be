// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/key_label_text.h"

#include "editor/model/macro_entry.h"
#include "editor/model/utf8.h"

namespace editor {

namespace {

// The label form of one typed byte; empty for what leaves no trace.
std::string ByteLabel(int32_t entry) {
    if (entry == kEscapedAtSign) {
        return "@";
    }
    if (entry < 0 || entry > 0xFF) {
        return "";
    }
    switch (entry) {
        case '\r':
        case '\n':
            return "\u23CE";
        case '\t':
            return "\u21E5";
        case 27:
            return "Esc";
        case 127:
            return "Del";
        default:
            break;
    }
    if (entry < 0x20) {
        return std::string{'^', static_cast<char>('@' + entry)};
    }
    std::string text;
    AppendUtf8(text, static_cast<uint32_t>(entry));
    return text;
}

// Cuts text (UTF-8) to at most maxChars characters, the last of them "…" when cut.
std::string Cut(const std::string& text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            continue;
        }
        if (++chars == maxChars && maxChars > 0) {
            // The character starting here is the last one that fits; is there more?
            size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
                ++next;
            }
            if (next < text.size()) {
                return text.substr(0, i) + "\u2026";
            }
        }
    }
    return text;
}

}  // namespace

std::string KeyLabelText(const TKeypadClass& model, int key, int level, size_t maxChars) {
    const TMacroData& macro = model.MacroAt(key, level);
    if (macro.Name.empty()) {
        switch (model.KeyTypeAt(key)) {
            case ktShift:
                return "Shift";
            case ktToggle:
                return "Toggle";
            default:
                break;
        }
    }
    return MacroText(macro, maxChars);
}

std::string MacroText(const TMacroData& macro, size_t maxChars) {
    if (!macro.Name.empty()) {
        return Cut(macro.Name, maxChars);
    }
    std::string text;
    for (int32_t entry : macro.Values) {
        if (entry == kEndOfMacro) {
            break;
        }
        text += ByteLabel(entry);
    }
    return Cut(text, maxChars);
}

}  // namespace editor
