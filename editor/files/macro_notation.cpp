// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/macro_notation.h"

#include <array>
#include <cstdio>
#include <optional>

#include "common/text_util.h"
#include "editor/model/keypad_types.h"
#include "editor/model/macro_entry.h"
#include "editor/model/utf8.h"

namespace editor {

namespace {

// One brace name and its byte; the table is searched front to back, so a byte with two names (13
// is Enter and CR) is written under the first and read under either.
struct NamedByte {
    const char* name;
    uint8_t value;
};
// The first name of a byte is the one written; the others are read too.
constexpr std::array<NamedByte, 10> kNamedBytes = {{{"Enter", 13},
                                                    {"Tab", 9},
                                                    {"LF", 10},
                                                    {"BS", 8},
                                                    {"Bel", 7},
                                                    {"Esc", 27},
                                                    {"Del", 127},
                                                    {"Space", 32},
                                                    {"CR", 13},
                                                    {"Backspace", 8}}};

// Two upper-case hex digits and an "h", the form ParseHexByte reads back; only the low byte is
// kept, so 0x1ABC gives "BCh".
std::string HexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
    return text;
}

// Bytes that show as nothing, or as boxes that cannot be told apart.
bool HasNoGlyph(int32_t byte) {
    // 80h to A0h are the C1 control codes and the no-break space; ADh is the soft hyphen.
    return (byte >= 0x80 && byte <= 0xA0) || byte == 0xAD;
}

// Notation of a byte from 0 to 255. The checks run in order, so a named byte wins over the caret
// form (13 gives {Enter}, not {^M}) and 127 gives {Del} before the printable test.
std::string PlainNotation(int32_t byte) {
    if (byte == ' ') {
        return " ";  // {Space} only at the ends of a macro (MacroNotation)
    }
    for (const NamedByte& named : kNamedBytes) {
        if (named.value == byte) {
            return std::string("{") + named.name + "}";
        }
    }
    if (byte < 0x20) {
        // An unnamed control byte gets caret form: 1 gives '@' + 1 = 'A', so {^A}, which
        // BraceEntry reads back by subtracting '@'.
        return std::string("{^") + static_cast<char>('@' + byte) + "}";
    }
    if (byte == '{') {
        return "{{";
    }
    if (byte == '}') {
        return "}}";
    }
    if (byte < 0x7F) {
        return std::string(1, static_cast<char>(byte));
    }
    if (HasNoGlyph(byte)) {
        return "{" + HexByte(static_cast<unsigned>(byte)) + "}";
    }
    // Bytes A1h to FFh are written as the UTF-8 form of the code point with the same value, which
    // ReadMacroNotation decodes back to that one byte.
    std::string text;
    AppendUtf8(text, static_cast<uint32_t>(byte));
    return text;
}

}  // namespace

namespace {

// Characters (code points) in text; a byte that starts no character counts as one.
int CharCount(std::string_view text) {
    // Counts the way ReadMacroNotation moves its column; a byte that decodes to nothing is stepped
    // over by one here, so the loop always advances.
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (!DecodeUtf8Char(text, i)) {
            ++i;
        }
        ++count;
    }
    return count;
}

std::optional<int> ParseDecimal(std::string_view text) {
    // At most six digits keeps the value below 1,000,000, so the int cannot overflow; signs,
    // spaces and empty text are refused, and callers check the range.
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// "80h" or "80H": one byte in two hexadecimal digits.
std::optional<int> ParseHexByte(std::string_view text) {
    // Exactly two digits and the suffix: "0Bh" gives 0 * 16 + 11 = 11, while "Bh" and "100h" are
    // refused.
    if (text.size() != 3 || (text[2] != 'h' && text[2] != 'H')) {
        return std::nullopt;
    }
    int value = 0;
    for (int k = 0; k < 2; ++k) {
        const int digit = common::HexDigitValue(text[static_cast<size_t>(k)]);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

// Splits on spaces only; runs of spaces give no empty words, so "Delay  200   ms" gives three
// words.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        const size_t start = i;
        while (i < text.size() && text[i] != ' ') {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

// Names match in any case, so {enter} and {ENTER} both read as 13.
bool Is(std::string_view word, std::string_view name) {
    return common::EqualsNoCase(std::string(word), std::string(name));
}

// The entry a brace group stands for ("Enter", "Delay 200 ms", ...), or an error text.
std::optional<int32_t> BraceEntry(std::string_view inside, std::string& error) {
    const std::vector<std::string_view> words = Words(inside);
    if (words.empty()) {
        error = "empty braces {}";
        return std::nullopt;
    }
    // One-word forms come first; a single word none of them takes falls through to the keyword
    // checks and, failing those too, to the unknown-group error.
    if (words.size() == 1) {
        const std::string_view word = words[0];
        for (const NamedByte& named : kNamedBytes) {
            if (Is(word, named.name)) {
                return named.value;
            }
        }
        if (word == "@") {
            return kEscapedAtSign;
        }
        // {^@} to {^_} give 0 to 31 ({^A} gives 'A' - '@' = 1); lower-case letters give the same
        // codes, so {^a} is 1 as well.
        if (word.size() == 2 && word[0] == '^' && word[1] >= '@' && word[1] <= '_') {
            return word[1] - '@';
        }
        if (word.size() == 2 && word[0] == '^' && word[1] >= 'a' && word[1] <= 'z') {
            return word[1] - 'a' + 1;
        }
        if (const std::optional<int> byte = ParseHexByte(word)) {
            return *byte;
        }
    }
    // A delay takes milliseconds with an optional "ms": 200 passes (200 % 4 == 0, 200 <= 1020) and
    // is stored as MakeDelay(50); 202 and 1024 are refused.
    if (Is(words[0], "Delay")) {
        const bool unit = words.size() == 3 && Is(words[2], "ms");
        const std::optional<int> ms =
            words.size() == 2 || unit ? ParseDecimal(words[1]) : std::nullopt;
        if (!ms || *ms % 4 != 0 || *ms > 255 * 4) {
            error = "a delay is {Delay N ms} with N a multiple of 4 from 0 to 1020";
            return std::nullopt;
        }
        return MakeDelay(*ms / 4);
    }
    if (Is(words[0], "Beep")) {
        const std::optional<int> n = words.size() == 2 ? ParseDecimal(words[1]) : std::nullopt;
        if (!n || *n > 255) {
            error = "a beep is {Beep N} with N from 0 to 255";
            return std::nullopt;
        }
        return MakeBeep(*n);
    }
    if (Is(words[0], "LED") && words.size() == 2) {
        if (Is(words[1], "off")) {
            return kLedOff;
        }
        if (Is(words[1], "on")) {
            return kLedOn;
        }
        if (Is(words[1], "flash")) {
            return kLedFlash;
        }
    }
    // Only the at-sign code or a byte with bit 3 set is taken: {Cmd 0Bh} gives kCommandBit + 0x0B,
    // while {Cmd 03h} is an error.
    if (Is(words[0], "Cmd") && words.size() == 2) {
        const std::optional<int> c = ParseHexByte(words[1]);
        if (c && (*c == kCodeAtSign || (*c & 0x08) != 0)) {
            return kCommandBit + *c;
        }
        error = "a command is {Cmd XXh} with a command byte that has bit 3 set (08h)";
        return std::nullopt;
    }
    error = "unknown {" + std::string(inside) + "}";
    return std::nullopt;
}

// A failed result keeps entries empty, as NotationResult promises.
NotationResult Failure(std::string message, int column) {
    NotationResult result;
    result.error = std::move(message);
    result.column = column;
    return result;
}

}  // namespace

// A delay or beep keeps its parameter in the low bits; a delay's stored count times 4 gives
// milliseconds again, the reverse of BraceEntry's division by 4.
std::string EntryNotation(int32_t entry, uint8_t prefix) {
    if ((entry & kDelayBit) != 0) {
        return "{Delay " + std::to_string((entry - kDelayBit) * 4) + " ms}";
    }
    if ((entry & kBeepBit) != 0) {
        return "{Beep " + std::to_string(entry - kBeepBit) + "}";
    }
    switch (entry) {
        case kLedOff:
            return "{LED off}";
        case kLedOn:
            return "{LED on}";
        case kLedFlash:
            return "{LED flash}";
        case kEscapedAtSign:
            // Under the default prefix a plain "@" is stored as this very entry.
            return prefix == kCodeAtSign ? "@" : "{@}";
        default:
            break;
    }
    // Commands are tested after the LED and escaped at-sign cases, so those keep their own names.
    if (IsCommand(entry)) {
        return "{Cmd " + HexByte(static_cast<unsigned>(entry - kCommandBit)) + "}";
    }
    if (entry == prefix && prefix == kCodeAtSign) {
        // Under the default prefix "@" reads as the escaped at-sign: the plain byte (the same
        // two bytes on the keypad) keeps its own form.
        return "{" + HexByte(prefix) + "}";
    }
    return PlainNotation(entry);
}

// Only a space as the first or last entry becomes {Space}: {' ', 'a', ' '} gives
// "{Space}a{Space}", while inner spaces stay plain.
std::string MacroNotation(const std::vector<int32_t>& entries, uint8_t prefix) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool atEnd = i == 0 || i + 1 == entries.size();
        text += entries[i] == ' ' && atEnd ? "{Space}" : EntryNotation(entries[i], prefix);
    }
    return text;
}

// Reads one entry per step: "{{" and "}}" are the braces themselves, "{...}" a group, anything
// else one UTF-8 character. column counts characters, not bytes, and size counts the budget bytes
// taken so far.
NotationResult ReadMacroNotation(std::string_view text, uint8_t prefix) {
    NotationResult result;
    int size = 0;
    size_t i = 0;
    int column = 1;
    while (i < text.size()) {
        const int entryColumn = column;
        std::optional<int32_t> entry;
        bool literal = false;  // a character as itself, not in braces
        // "{{" is tried before a group opens, so a doubled brace is always the character, never a
        // group.
        if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            entry = '{';
            i += 2;
            column += 2;
        } else if (text[i] == '}') {
            if (i + 1 >= text.size() || text[i + 1] != '}') {
                return Failure("a lone } (write }} for the character)", entryColumn);
            }
            entry = '}';
            i += 2;
            column += 2;
        } else if (text[i] == '{') {
            // The group ends at the first "}", so a group cannot hold one: "{Cmd {0Bh}" has the
            // inside "Cmd {0Bh" and is unknown.
            const size_t close = text.find('}', i);
            if (close == std::string_view::npos) {
                return Failure("{ without its closing } (write {{ for the character)", entryColumn);
            }
            std::string error;
            const std::string_view inside = text.substr(i + 1, close - i - 1);
            entry = BraceEntry(inside, error);
            if (!entry) {
                return Failure(error, entryColumn);
            }
            // The column moves by the group's characters with both braces: "{Tab}" moves it by 5.
            column += CharCount(text.substr(i, close - i + 1));
            i = close + 1;
        } else {
            const std::optional<uint32_t> code = DecodeUtf8Char(text, i);
            if (!code) {
                return Failure("the text is not UTF-8 here", entryColumn);
            }
            ++column;
            // Raw control characters are refused so a macro's notation never holds a tab or a line
            // break.
            if (*code < 0x20 || *code == 0x7F) {
                return Failure("a control character; write it in braces, as {Tab} or {^A}",
                               entryColumn);
            }
            // Only U+0020 to U+00FF map to a keypad byte of the same value; U+20AC is refused, and
            // {80h} writes that byte instead.
            if (*code > 0xFF) {
                char shown[16];
                std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(*code));
                return Failure(std::string("the character ") + shown +
                                   " has no byte on the keypad (only U+0020 to U+00FF do)",
                               entryColumn);
            }
            entry = static_cast<int32_t>(*code);
            literal = true;
        }
        // Only a literal at-sign becomes the escaped entry; {40h} is not literal and stays the
        // plain byte, as EntryNotation writes it.
        if (literal && *entry == prefix && prefix == kCodeAtSign) {
            entry = kEscapedAtSign;
        }
        // The budget is checked before the entry is counted, so the error points at the first
        // entry that would overflow it.
        if (!FitsMacroBudget(size, *entry, prefix)) {
            return Failure("the macro is longer than " + std::to_string(kMacroBudget) + " bytes",
                           entryColumn);
        }
        size += EntrySize(*entry, prefix);
        result.entries.push_back(*entry);
    }
    return result;
}

}  // namespace editor
