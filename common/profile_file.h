// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace common {

// An INI ("profile") file held in memory, with the Windows matching rules: section and key
// names match without regard to case, the first match wins, values are trimmed of
// surrounding blanks. Writes change the text in memory and keep everything else (other
// sections, keys, comments, order, every other line's bytes and line end); Save() replaces
// the file atomically. The sections are indexed once when the text is read, and a long
// section's keys on its first lookup, so a lookup costs the same in a file of any size.
class ProfileFile {
public:
    ProfileFile() = default;
    // Loads the file at path if it exists; a missing or unreadable file reads as empty.
    explicit ProfileFile(std::string path);

    // Re-reads the file; returns false (and leaves the document empty) when it cannot be read.
    bool Load();
    // Replaces the file with the document (temporary file + rename). Throws
    // std::system_error naming the file when the platform refuses.
    void Save() const;

    const std::string& Path() const { return path_; }
    bool Exists() const { return existed_; }
    // Why the file could not be read, as an errno value (ENOENT when missing); 0 when it was.
    int LoadError() const { return loadError_; }
    // The text is UTF-16 (a UTF-16 byte-order mark, or every other byte zero), which this layer
    // does not read: no section or key is found in it.
    bool IsUtf16() const { return utf16_; }

    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    // Section names in file order (duplicates listed once, at their first place).
    std::vector<std::string> ReadSections() const;
    // Key names of a section in file order.
    std::vector<std::string> ReadSectionKeys(const std::string& section) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void EraseSection(const std::string& section);

    // The document as it would be saved (with the byte-order mark and the line ends the
    // file had).
    std::string Text() const;
    // Takes a file's bytes: a UTF-8 byte-order mark is skipped (and kept for saving), and a
    // line ends at CR LF, LF or a lone CR.
    void SetText(std::string text);

private:
    enum class LineEnd : uint8_t { kNone, kLf, kCrLf, kCr };
    // A line's text lies among the file's bytes (text_) or, once written, in owned_.
    struct LineRef {
        uint64_t at = 0;  // offset in text_, or index in owned_
        uint32_t size = 0;
        LineEnd end = LineEnd::kNone;
        bool owned = false;
    };
    // Names compared as the rules compare them: ASCII letters without regard to case.
    struct NoCaseHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const noexcept;
    };
    // A name and the position of its first occurrence.
    using NameIndex = std::unordered_map<std::string, size_t, NoCaseHash, NoCaseEqual>;
    // A long section's key index, made on its first lookup; a copy of the file copies it.
    struct KeyIndexSlot {
        std::unique_ptr<NameIndex> index;
        KeyIndexSlot() = default;
        KeyIndexSlot(const KeyIndexSlot& other);
        KeyIndexSlot& operator=(const KeyIndexSlot& other);
        KeyIndexSlot(KeyIndexSlot&&) = default;
        KeyIndexSlot& operator=(KeyIndexSlot&&) = default;
    };
    // Lines as the file has them (a range of text_), split into lines only when a write or
    // a long section's key index needs them: reading a large file then costs little more
    // than its bytes.
    struct Body {
        uint64_t begin = 0;
        uint64_t end = 0;
        mutable bool split = false;
        mutable std::vector<LineRef> lines;  // once split
    };
    struct Section {
        LineRef header;
        Body body;                  // the lines up to the next section
        mutable KeyIndexSlot keys;  // key -> body line
    };
    // Open addressing over section numbers, the first section of each name; no allocation
    // per section.
    struct Slot {
        uint32_t section = kNoSection;
        uint32_t hash = 0;
    };
    static constexpr uint32_t kNoSection = UINT32_MAX;

    std::string_view LineText(const LineRef& line) const;
    // The section's name as the file spells it, trimmed.
    std::string_view Name(const Section& section) const;
    LineRef OwnedLine(std::string text, LineEnd end);
    const std::vector<LineRef>& Lines(const Body& body) const;
    std::vector<LineRef>& Lines(Body& body);
    void IndexSections();
    // Adds a section to the name index unless an earlier one has its name.
    void IndexSection(uint32_t number);
    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    // The body line of the first key of that name, or -1.
    long FindKey(const Section& section, std::string_view key) const;
    // The text of the line of the first key of that name.
    std::optional<std::string_view> FindKeyLine(const Section& section, std::string_view key) const;
    void InsertLine(Section& section, size_t at, LineRef line);
    // The document's last line, if any: the only one that may lack a line end.
    LineRef* LastLine();

    std::string path_;
    std::string text_;
    std::vector<std::string> owned_;
    Body preamble_;                 // the lines before the first section
    std::deque<Section> sections_;  // no copying as a large file's sections are added
    std::vector<Slot> slots_;       // a power of two, at most half full
    LineEnd newline_ = LineEnd::kCrLf;
    bool utf8Bom_ = false;
    bool utf16_ = false;
    bool existed_ = false;
    int loadError_ = 0;
};

// What to tell a user about a UTF-16 file, after the file's name.
inline constexpr const char* kUtf16Advice =
    "is saved as UTF-16 text; save it as UTF-8 or ANSI and try again";

// Integer as the profile layer reads it: the whole trimmed text as a decimal number with an
// optional sign, or hexadecimal after "0x" or "$"; anything else, or a number outside the
// int range, gives def.
int ParseProfileInteger(const std::string& text, int def);

}  // namespace common
