// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/definition_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/atomic_file.h"
#include "common/file_read.h"
#include "common/text_util.h"
#include "common/utf8_path.h"
#include "editor/files/definition_file.h"
#include "editor/files/macro_notation.h"
#include "editor/model/macro_entry.h"

namespace editor {

namespace {

// The global properties in the order written; readable words go into the comment.
struct Property {
    // The word used in the text form; ReadLine matches it in any case.
    const char* name;
    // The readable name carried into PropertyText.
    const char* label;
    // The inclusive range ReadLine accepts. A min of INT_MIN makes the error say "a whole number"
    // instead of naming a range.
    int min;
    int max;
    std::function<int(const TKeypadProperties&)> get;
    std::function<void(TKeypadProperties&, int)> set;
    // Gives the readable words for a value, or an empty string when there are none.
    std::function<std::string(int)> meaning;
};

// The text of the first entry whose code equals the value. An empty result leaves PropertyLine
// without a comment and makes Shown show the bare value.
std::string Among(int value, std::initializer_list<std::pair<int, const char*>> table) {
    for (const auto& [code, text] : table) {
        if (code == value) {
            return text;
        }
    }
    return {};
}

// Built once, as a function-local static. The order is the order written, and the entry at index 0
// must stay command-prefix, because ReadLine allows the hex form only for p == 0. TextReader's
// propertySeen_ has 16 flags, one per entry at this index.
const std::vector<Property>& Properties() {
    static const std::vector<Property> properties = {
        {"command-prefix", "Command prefix", 0, 255,
         [](const TKeypadProperties& p) { return int{p.CmdPrefix}; },
         [](TKeypadProperties& p, int v) { p.CmdPrefix = static_cast<uint8_t>(v); },
         [](int v) -> std::string {
             // Only printable ASCII other than space gets words. For example, 0x41 gives "the
             // character A", while 0x20 and 0x7F give nothing.
             return v > 0x20 && v < 0x7F ? std::string("the character ") + static_cast<char>(v)
                                         : std::string();
         }},
        {"download-delay", "Download delay", INT_MIN, INT_MAX,
         [](const TKeypadProperties& p) { return p.DownloadDelay; },
         [](TKeypadProperties& p, int v) { p.DownloadDelay = v; },
         [](int) -> std::string { return "ms"; }},
        {"key-roll-over", "Key roll-over", 1, kMaxKeyRollOver,
         [](const TKeypadProperties& p) { return int{p.KeyRollOver}; },
         [](TKeypadProperties& p, int v) { p.KeyRollOver = static_cast<uint8_t>(v); },
         [](int) -> std::string { return "keys held at once"; }},
        {"character-pacing", "Character pacing", 0, 255,
         [](const TKeypadProperties& p) { return int{p.CharacterPacing}; },
         [](TKeypadProperties& p, int v) { p.CharacterPacing = static_cast<uint8_t>(v); },
         [](int) -> std::string { return "ms between bytes"; }},
        {"led-function", "LED function", 0, 255,
         [](const TKeypadProperties& p) { return int{p.LEDBehavior}; },
         [](TKeypadProperties& p, int v) { p.LEDBehavior = static_cast<TLEDBehavior>(v); },
         [](int v) {
             // Values missing from the table, such as 4, are shown bare with no comment.
             return Among(v, {{0, "LED off"},
                              {1, "level indicator"},
                              {2, "host or macro control"},
                              {3, "power indicator"}});
         }},
        {"baud-rate", "Baud rate", 0, 255,
         [](const TKeypadProperties& p) { return int{p.BaudRate}; },
         [](TKeypadProperties& p, int v) { p.BaudRate = static_cast<uint8_t>(v); },
         [](int v) {
             return Among(v, {{0, "1200 baud"},
                              {1, "2400 baud"},
                              {2, "4800 baud"},
                              {3, "9600 baud"},
                              {4, "19200 baud"},
                              {5, "38400 baud"},
                              {6, "57600 baud"},
                              {7, "115200 baud"},
                              {8, "31250 baud"}});
         }},
        {"word-format", "Word format", 0, 255,
         [](const TKeypadProperties& p) { return int{p.WordFormat}; },
         [](TKeypadProperties& p, int v) { p.WordFormat = static_cast<uint8_t>(v); },
         [](int v) {
             // Only the lookup uses this table, so its order does not matter.
             return Among(v, {{8, "8 data bits, no parity, 1 stop bit"},
                              {0, "7 data bits, no parity, 1 stop bit"},
                              {2, "7 data bits, even parity, 1 stop bit"},
                              {6, "7 data bits, odd parity, 1 stop bit"}});
         }},
        {"operating-mode", "Operating mode", 0, 255,
         [](const TKeypadProperties& p) { return int{p.OpMode}; },
         [](TKeypadProperties& p, int v) { p.OpMode = static_cast<uint8_t>(v); },
         [](int v) {
             // Values between the listed ones, such as 16, get no words.
             return Among(v, {{0, "USB CDC virtual COM port"},
                              {32, "BrontelPro virtual COM port"},
                              {48, "PC keyboard (USB HID)"}});
         }},
        {"cdc-serial-number", "CDC serial number", 0, kMaxCdcSerialNo,
         [](const TKeypadProperties& p) { return p.CdcSerialNo; },
         [](TKeypadProperties& p, int v) { p.CdcSerialNo = v; },
         [](int) -> std::string { return {}; }},
    };
    return properties;
}

// The index is the key type value: 0 normal, 1 shift, 2 toggle. KeyTypeName maps values to words
// through it and ReadKeyLine maps words back.
constexpr std::array<const char*, 3> kKeyTypeWords = {"normal", "shift", "toggle"};

// Two uppercase digits of the low byte only: 300 (0x12C) gives "2C".
std::string HexPair(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

}  // namespace

// Control codes and bytes that are no UTF-8 are escaped, so any name comes back byte for byte.
std::string QuoteName(const std::string& name) {
    // Quote and backslash get a backslash before them, and bytes below 0x20 and 0x7F become \xHH.
    // ASCII is copied as it is, and a UTF-8 sequence that DecodeUtf8Char accepts is copied whole.
    // A byte it rejects is escaped alone, and the next byte is then looked at afresh, so a stray
    // 0xFF becomes \xFF. ReadQuoted undoes each of these forms.
    std::string out = "\"";
    size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x" + HexPair(c);
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            const size_t start = i;
            if (DecodeUtf8Char(name, i)) {
                out.append(name, start, i - start);
            } else {
                out += "\\x" + HexPair(c);
                ++i;
            }
        }
    }
    return out + "\"";
}

std::vector<PropertyText> PropertyTexts(const TKeypadProperties& properties) {
    std::vector<PropertyText> texts;
    for (const Property& property : Properties()) {
        const int value = property.get(properties);
        const std::string name = property.name;
        // For these three properties the words are units, which Shown joins with a space instead
        // of parentheses.
        const bool unit =
            name == "download-delay" || name == "key-roll-over" || name == "character-pacing";
        // The command prefix is shown as two hex digits and h: 64 shows as "40h", which
        // ParseInteger reads back when the hex suffix is allowed.
        texts.push_back({property.name, property.label, value,
                         property.name == std::string_view("command-prefix")
                             ? HexPair(value) + "h"
                             : std::to_string(value),
                         property.meaning(value), unit});
    }
    return texts;
}

std::string PropertyText::Shown() const {
    if (meaning.empty()) {
        return shown;
    }
    // For example, "2 keys held at once" for a unit, and "3 (9600 baud)" otherwise.
    return unit ? shown + " " + meaning : shown + " (" + meaning + ")";
}

// A value outside the word table is written as its digits, which ReadKeyLine accepts as a type
// number from 0 to 255.
std::string KeyTypeName(int type) {
    return type >= 0 && type < static_cast<int>(kKeyTypeWords.size())
               ? kKeyTypeWords[static_cast<size_t>(type)]
               : std::to_string(type);
}

namespace {

// The values before the first kEndOfMacro, or all of them when there is none.
std::vector<int32_t> EntriesOf(const TMacroData& macro) {
    std::vector<int32_t> entries;
    for (int32_t entry : macro.Values) {
        if (entry == kEndOfMacro) {
            break;
        }
        entries.push_back(entry);
    }
    return entries;
}

bool HoldsAnything(const TMacroData& macro) {
    // A level with no entries, no repeat flag and no name gets no line in the text.
    return macro.Values[0] != kEndOfMacro || macro.AutoRepeat || !macro.Name.empty();
}

std::string PropertyLine(const PropertyText& property) {
    std::string line = property.name + " " + property.shown;
    if (!property.meaning.empty()) {
        // The line is padded with spaces to column 24, keeping at least two spaces after the
        // value, before the comment. For example, "baud-rate 3" (11 characters) is padded to 24
        // characters, followed by "# 9600 baud".
        line.resize(std::max<size_t>(line.size() + 2, 24), ' ');
        line += "# " + property.meaning;
    }
    return line;
}

// ---- reading ----

// One line of the text, cut into what the reader looks at.
class LineReader {
public:
    // Holds a view of one line without its newline, so the text must outlive the reader.
    LineReader(std::string_view text, int lineNo) : text_(text), line_(lineNo) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }
    // A '#' counts as the end only where a word would start; inside a word, Word does not stop at
    // it.
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size() || text_[pos_] == '#';
    }
    // Returns '\0' at the end of the line.
    char Peek() {
        SkipBlanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    // Stops at a blank, '=' or '"', so in `key 1 level 1 "a"=x` the name and '=' are not
    // swallowed. An empty view means the next character is '=' or '"' or the line is done.
    // wordStart_ keeps the word's start for error columns.
    std::string_view Word() {
        SkipBlanks();
        wordStart_ = pos_;
        while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
               text_[pos_] != '=' && text_[pos_] != '"') {
            ++pos_;
        }
        return text_.substr(wordStart_, pos_ - wordStart_);
    }
    size_t WordStart() const { return wordStart_; }
    size_t Pos() const { return pos_; }
    void Advance(size_t n) { pos_ += n; }
    // The min keeps Rest valid even after Advance has moved past the end.
    std::string_view Rest() const { return text_.substr(std::min(pos_, text_.size())); }
    std::string_view Text() const { return text_; }
    int LineNo() const { return line_; }
    // The column of a byte offset, counted in characters.
    int ColumnAt(size_t offset) const {
        int column = 1;
        size_t i = 0;
        while (i < offset && i < text_.size()) {
            // A byte DecodeUtf8Char rejects is stepped over alone and still counts as one column.
            if (!DecodeUtf8Char(text_, i)) {
                ++i;
            }
            ++column;
        }
        return column;
    }

private:
    std::string_view text_;
    int line_;
    size_t pos_ = 0;
    size_t wordStart_ = 0;
};

// Line and column are both counted from 1.
struct ReadError {
    std::string message;
    int line = 0;
    int column = 0;
};

// In the hex form, at least one digit must come before the h or H: "40h" gives 64. The check
// before each step keeps the value below 0x100000 and clear of overflow, and callers check the
// range.
std::optional<int> ParseInteger(std::string_view word, bool hexSuffixAllowed) {
    if (hexSuffixAllowed && word.size() >= 2 && (word.back() == 'h' || word.back() == 'H')) {
        int value = 0;
        for (char c : word.substr(0, word.size() - 1)) {
            const int digit = common::HexDigitValue(c);
            if (digit < 0 || value > 0xFFFF) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        return value;
    }
    std::string text(word);
    // At most 11 characters, a sign and ten digits, so std::stoll cannot overflow. The int check
    // then refuses, for example, "-2147483649", and a lone sign is refused below.
    if (text.empty() || text.size() > 11) {
        return std::nullopt;
    }
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i == text.size()) {
        return std::nullopt;
    }
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return std::nullopt;
        }
    }
    const long long value = std::stoll(text);
    if (value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// A quoted name at the reader's position; the reader moves past the closing quote.
std::optional<std::string> ReadQuoted(LineReader& reader, ReadError& error) {
    const std::string_view text = reader.Text();
    // The caller's position must be on the opening quote, as ReadLevelLine makes sure with Peek.
    size_t i = reader.Pos() + 1;  // past the opening quote
    std::string name;
    while (i < text.size() && text[i] != '"') {
        if (text[i] != '\\') {
            name += text[i++];
            continue;
        }
        const size_t escape = i;
        if (i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            name += text[i + 1];
            i += 2;
            continue;
        }
        std::optional<int> byte;
        // \xHH needs both digits on the line. They are read through the hex form of ParseInteger,
        // so \x1F gives 31.
        if (i + 3 < text.size() && text[i + 1] == 'x') {
            const std::string digits = std::string(text.substr(i + 2, 2)) + "h";
            if (std::isxdigit(static_cast<unsigned char>(digits[0])) &&
                std::isxdigit(static_cast<unsigned char>(digits[1]))) {
                byte = ParseInteger(digits, true);
            }
        }
        if (!byte) {
            error = {"in a name, a backslash starts \\\", \\\\ or \\xHH", reader.LineNo(),
                     reader.ColumnAt(escape)};
            return std::nullopt;
        }
        name += static_cast<char>(*byte);
        i += 4;
    }
    // Running off the line without a closing quote reports the column of the opening quote.
    if (i >= text.size()) {
        error = {"the name has no closing quote", reader.LineNo(), reader.ColumnAt(reader.Pos())};
        return std::nullopt;
    }
    // Moves the reader from its position to just past the closing quote.
    reader.Advance(i + 1 - reader.Pos());
    return name;
}

// A level line waits for the command prefix, which may come later in the file.
struct PendingMacro {
    // Key and level are counted from 0, unlike the text's numbers.
    int key = 0;
    int level = 0;
    std::string text;
    int line = 0;
    int column = 0;  // of the macro's first character
};

// Used once per text. Each line fills part of content, the seen-flags refuse repeated lines, and
// macros are parsed only after the last line.
class TextReader {
public:
    std::optional<ReadError> Read(const std::string& text) {
        std::string_view rest = text;
        // A UTF-8 byte order mark at the start is skipped.
        if (rest.starts_with("\xEF\xBB\xBF")) {
            rest.remove_prefix(3);
        }
        int lineNo = 0;
        bool tagSeen = false;
        while (!rest.empty()) {
            ++lineNo;
            const size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            // Stripping a trailing CR lets CRLF text read the same as LF text.
            if (line.ends_with('\r')) {
                line.remove_suffix(1);
            }
            LineReader reader(line, lineNo);
            // Blank lines and lines holding only a comment are skipped, and they do not count as
            // the tag line.
            if (reader.AtEnd()) {
                continue;
            }
            // The first line with content must be the tag; every later one goes to ReadLine.
            std::optional<ReadError> error = tagSeen ? ReadLine(reader) : ReadTag(reader);
            if (error) {
                return error;
            }
            tagSeen = true;
        }
        if (!tagSeen) {
            return ReadError{std::string("this is no definition in text form (its first line "
                                         "must be \"") +
                                 kDefinitionTextTag + " " + std::to_string(kDefinitionTextVersion) +
                                 "\")",
                             1, 1};
        }
        // The command prefix may be set below the key lines, and the macro notation depends on it,
        // so macros are read last.
        return ReadMacros();
    }

    TKeypadContent content;

private:
    std::optional<ReadError> ReadTag(LineReader& reader) {
        const std::string_view tag = reader.Word();
        if (tag != kDefinitionTextTag) {
            return ReadError{std::string("this is no definition in text form (its first line "
                                         "must be \"") +
                                 kDefinitionTextTag + " " + std::to_string(kDefinitionTextVersion) +
                                 "\")",
                             reader.LineNo(), reader.ColumnAt(reader.WordStart())};
        }
        const std::string_view version = reader.Word();
        const std::optional<int> number = ParseInteger(version, false);
        if (!number || *number < 1) {
            // A missing, zero or negative version number is refused.
            return Error(reader, "a version number must follow the tag");
        }
        // Older versions, and the current one, are read with the same rules.
        if (*number > kDefinitionTextVersion) {
            return Error(reader, "this file is text form version " + std::to_string(*number) +
                                     "; this program reads version " +
                                     std::to_string(kDefinitionTextVersion) +
                                     " (a newer program wrote it)");
        }
        return Trailing(reader);
    }

    static ReadError Error(const LineReader& reader, std::string message) {
        return {std::move(message), reader.LineNo(), reader.ColumnAt(reader.WordStart())};
    }

    // Reading the extra word first makes the error column point at its start.
    static std::optional<ReadError> Trailing(LineReader& reader) {
        if (!reader.AtEnd()) {
            reader.Word();
            return Error(reader, "unexpected text at the end of the line");
        }
        return std::nullopt;
    }

    std::optional<ReadError> ReadLine(LineReader& reader) {
        const std::string word(reader.Word());
        if (word.empty()) {
            reader.Advance(1);
            return Error(reader, "a line starts with a property name or \"key\"");
        }
        if (common::EqualsNoCase(word, "key")) {
            return ReadKeyLine(reader);
        }
        const auto& properties = Properties();
        for (size_t p = 0; p < properties.size(); ++p) {
            if (!common::EqualsNoCase(word, properties[p].name)) {
                continue;
            }
            // Each property may appear once; its name is matched in any case.
            if (propertySeen_[p]) {
                return Error(reader, std::string(properties[p].name) + " is given twice");
            }
            propertySeen_[p] = true;
            const std::string_view value = reader.Word();
            // Only command-prefix, at index 0, takes the hex form.
            const bool hex = p == 0;
            const std::optional<int> number = ParseInteger(value, hex);
            // For example, key-roll-over 0 is refused, since its min is 1.
            if (!number || *number < properties[p].min || *number > properties[p].max) {
                std::string range = properties[p].min == INT_MIN
                                        ? std::string("a whole number")
                                        : "a number from " + std::to_string(properties[p].min) +
                                              " to " + std::to_string(properties[p].max);
                return Error(reader, std::string(properties[p].name) + " takes " + range +
                                         (hex ? " (or two hexadecimal digits and h, as 40h)" : ""));
            }
            properties[p].set(content.properties, *number);
            return Trailing(reader);
        }
        return Error(reader, "unknown line \"" + word + "\"");
    }

    std::optional<ReadError> ReadKeyLine(LineReader& reader) {
        const std::optional<int> key = ParseInteger(reader.Word(), false);
        // Keys are 1 to 24 in the text and 0 to 23 in content.
        if (!key || *key < 1 || *key > kKeyCount) {
            return Error(reader, "keys are numbered 1 to 24");
        }
        const std::string next(reader.Word());
        if (common::EqualsNoCase(next, "level")) {
            return ReadLevelLine(reader, *key - 1);
        }
        std::optional<int> type;
        for (size_t t = 0; t < kKeyTypeWords.size(); ++t) {
            if (common::EqualsNoCase(next, kKeyTypeWords[t])) {
                type = static_cast<int>(t);
            }
        }
        if (!type) {
            // Any number from 0 to 255 is taken as the type, so types without a word, written as
            // digits, read back.
            type = ParseInteger(next, false);
            if (!type || *type < 0 || *type > 255) {
                return Error(reader,
                             "after the key number comes \"level\" or the key type (normal, "
                             "shift, toggle or a number from 0 to 255)");
            }
        }
        // A type given twice is an error. A key with no type line keeps the type content was made
        // with.
        if (typeSeen_[static_cast<size_t>(*key - 1)]) {
            return Error(reader, "the type of key " + std::to_string(*key) + " is given twice");
        }
        typeSeen_[static_cast<size_t>(*key - 1)] = true;
        content.keys[static_cast<size_t>(*key - 1)].KeyType = static_cast<TKeyType>(*type);
        return Trailing(reader);
    }

    std::optional<ReadError> ReadLevelLine(LineReader& reader, int key) {
        const std::optional<int> level = ParseInteger(reader.Word(), false);
        if (!level || *level < 1 || *level > kLevelCount) {
            return Error(reader, "levels are 1 and 2");
        }
        bool& seen = levelSeen_[static_cast<size_t>(key)][static_cast<size_t>(*level - 1)];
        if (seen) {
            return Error(reader, "key " + std::to_string(key + 1) + " level " +
                                     std::to_string(*level) + " is given twice");
        }
        seen = true;
        TMacroData& macro = content.keys[static_cast<size_t>(key)].Macro[*level - 1];
        bool named = false;
        // Before "=", a quoted name and the word repeat may each come once, in either order. A
        // second name or a second repeat falls through to the general error below.
        while (true) {
            const char c = reader.Peek();
            if (c == '=') {
                reader.Advance(1);
                break;
            }
            if (c == '"' && !named) {
                ReadError error;
                const std::optional<std::string> name = ReadQuoted(reader, error);
                if (!name) {
                    return error;
                }
                macro.Name = *name;
                named = true;
                continue;
            }
            // Skipping blanks first makes at the column of the word that follows.
            reader.SkipBlanks();
            const size_t at = reader.Pos();
            const std::string word(reader.Word());
            if (common::EqualsNoCase(word, "repeat") && !macro.AutoRepeat) {
                macro.AutoRepeat = true;
                continue;
            }
            // A line that ends before "=" gets a message of its own.
            if (c == '\0') {
                return ReadError{
                    "the line needs \"=\" and the macro (nothing after \"=\" for "
                    "an empty one)",
                    reader.LineNo(), reader.ColumnAt(at)};
            }
            return ReadError{"before \"=\" a level line holds only a \"name\" and the word repeat",
                             reader.LineNo(), reader.ColumnAt(at)};
        }
        reader.SkipBlanks();
        // Everything after "=" except trailing blanks goes to the notation reader, '#' included,
        // since no comment is looked for here.
        std::string_view macroText = reader.Rest();
        while (!macroText.empty() && (macroText.back() == ' ' || macroText.back() == '\t')) {
            macroText.remove_suffix(1);
        }
        // The column of the macro's first character lets a notation error be placed on the line.
        pending_.push_back({key, *level - 1, std::string(macroText), reader.LineNo(),
                            reader.ColumnAt(reader.Pos())});
        return std::nullopt;
    }

    std::optional<ReadError> ReadMacros() {
        const uint8_t prefix = content.properties.CmdPrefix;
        for (const PendingMacro& pending : pending_) {
            const NotationResult read = ReadMacroNotation(pending.text, prefix);
            if (!read.Ok()) {
                // read.column counts from 1 within the macro text. For example, a macro starting
                // at column 20 with a fault at its third character reports column 22.
                return ReadError{read.error, pending.line, pending.column + read.column - 1};
            }
            TMacroData& macro = content.keys[static_cast<size_t>(pending.key)]
                                    .Macro[static_cast<size_t>(pending.level)];
            std::copy(read.entries.begin(), read.entries.end(), macro.Values.begin());
        }
        return std::nullopt;
    }

    // Sized 16 and indexed like Properties().
    std::array<bool, 16> propertySeen_{};
    std::array<bool, kKeyCount> typeSeen_{};
    std::array<std::array<bool, kLevelCount>, kKeyCount> levelSeen_{};
    std::vector<PendingMacro> pending_;
};

}  // namespace

// Writes the tag and a short help comment, then every property. Keys follow, each as a group after
// a blank line. A key is written only when it has a type other than normal or a level that
// HoldsAnything, and keys and levels are numbered from 1.
std::string DefinitionToText(const TKeypadContent& content) {
    std::string text = std::string(kDefinitionTextTag) + " " +
                       std::to_string(kDefinitionTextVersion) + "\n" +
                       "# Keypad definition. Keys 1 to 24, levels 1 and 2; a line per level:\n"
                       "# key K level L [\"name\"] [repeat] = macro\n\n";
    for (const PropertyText& property : PropertyTexts(content.properties)) {
        text += PropertyLine(property) + "\n";
    }
    const uint8_t prefix = content.properties.CmdPrefix;
    for (int key = 0; key < kKeyCount; ++key) {
        const TKeyDataRec& rec = content.keys[static_cast<size_t>(key)];
        std::string lines;
        if (rec.KeyType != ktNormal) {
            lines += "key " + std::to_string(key + 1) + " " + KeyTypeName(rec.KeyType) + "\n";
        }
        for (int level = 0; level < kLevelCount; ++level) {
            const TMacroData& macro = rec.Macro[static_cast<size_t>(level)];
            if (!HoldsAnything(macro)) {
                continue;
            }
            std::string line =
                "key " + std::to_string(key + 1) + " level " + std::to_string(level + 1);
            if (!macro.Name.empty()) {
                line += " " + QuoteName(macro.Name);
            }
            if (macro.AutoRepeat) {
                line += " repeat";
            }
            const std::string notation = MacroNotation(EntriesOf(macro), prefix);
            // A level with a name or repeat flag but no entries ends in a bare "=", as in `key 3
            // level 1 repeat =`.
            line += notation.empty() ? " =" : " = " + notation;
            lines += line + "\n";
        }
        if (!lines.empty()) {
            text += "\n" + lines;
        }
    }
    return text;
}

std::string DefinitionTextResult::Where() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

DefinitionTextResult DefinitionFromText(const std::string& text) {
    TextReader reader;
    DefinitionTextResult result;
    // On an error, content is left as default-constructed, and only the message and position are
    // filled.
    if (const std::optional<ReadError> error = reader.Read(text)) {
        result.message = error->message;
        result.line = error->line;
        result.column = error->column;
        return result;
    }
    result.content = reader.content;
    return result;
}

// After an optional byte order mark, looks at the first line that is not blank or a comment. True
// only when, trimmed, it is the tag alone or the tag followed by a space or tab, so a longer word
// that starts with the tag does not count. The version is not checked here.
bool LooksLikeDefinitionText(const std::string& contents) {
    std::string_view rest = contents;
    if (rest.starts_with("\xEF\xBB\xBF")) {
        rest.remove_prefix(3);
    }
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line(common::Trim(std::string(rest.substr(0, end))));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        return line.starts_with(kDefinitionTextTag) &&
               (line.size() == std::string_view(kDefinitionTextTag).size() ||
                line[std::string_view(kDefinitionTextTag).size()] == ' ' ||
                line[std::string_view(kDefinitionTextTag).size()] == '\t');
    }
    return false;
}

FileResult LoadDefinitionText(TKeypadClass& model, const std::string& path) {
    // The size cap is checked before anything is read, so an oversized file is refused without
    // loading it.
    if (common::ExceedsDeviceFileCap(path)) {
        return FileResult::Failed("Cannot open \"" + path + "\": the file is larger than " +
                                  common::kDeviceFileCapText +
                                  ", more than any keypad definition can be.");
    }
    std::string contents;
    int error = 0;
    const common::FileReadStatus status = common::ReadFileInto(path, contents, &error);
    if (status == common::FileReadStatus::kMissing) {
        FileResult result;
        result.status = FileResult::kNotFound;
        return result;
    }
    if (status != common::FileReadStatus::kOk) {
        return FileResult::Failed(common::FileErrorMessage("Cannot read", path, error) + ".");
    }
    const DefinitionTextResult read = DefinitionFromText(contents);
    if (!read.Ok()) {
        return FileResult::Failed("Cannot open \"" + path + "\": " + read.Where() + ".");
    }
    // Content is replaced only by a text that read without error, and the cursor then goes back to
    // key 0, level 0.
    model.SetContent(read.content);
    model.SetKey(0);
    model.SetLevel(0);
    return {};
}

FileResult SaveDefinitionText(TKeypadClass& model, const std::string& path) {
    try {
        // The slots are computed only after the write succeeded, so a refused write leaves them as
        // they were.
        common::WriteFileAtomically(path, DefinitionToText(model.Content()));
    } catch (const std::system_error& e) {
        return FileResult::Failed(e.what());
    }
    model.ComputeLevelSwitchSlots();
    return {};
}

// An existing readable file keeps its form, judged by its content. An existing file that cannot be
// read is saved in the .ckd form. A new path is text only when its extension is .txt, in any case.
bool SavesAsText(const std::string& path) {
    std::string contents;
    if (common::ReadFileInto(path, contents) == common::FileReadStatus::kOk) {
        return LooksLikeDefinitionText(contents);
    }
    std::error_code ec;
    if (std::filesystem::exists(common::Utf8Path(path), ec)) {
        return false;
    }
    const std::string ext = common::Utf8String(common::Utf8Path(path).extension());
    return common::EqualsNoCase(ext, ".txt");
}

FileResult LoadAnyDefinition(TKeypadClass& model, const std::string& path) {
    std::string head;
    // An oversized or unreadable file goes to LoadDefinitionFile, which reports the size or the
    // read error itself.
    if (!common::ExceedsDeviceFileCap(path) &&
        common::ReadFileInto(path, head) == common::FileReadStatus::kOk &&
        LooksLikeDefinitionText(head)) {
        return LoadDefinitionText(model, path);
    }
    return LoadDefinitionFile(model, path);
}

FileResult SaveAnyDefinition(TKeypadClass& model, const std::string& path) {
    return SavesAsText(path) ? SaveDefinitionText(model, path) : SaveDefinitionFile(model, path);
}

}  // namespace editor
