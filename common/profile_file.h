#pragma once

#include <optional>
#include <string>
#include <vector>

namespace common {

// An INI ("profile") file held in memory, with the Windows matching rules: section and key
// names match without regard to case, the first match wins, values are trimmed of
// surrounding blanks. Writes change the text in memory and keep everything else (other
// sections, keys, comments, order); Save() replaces the file atomically.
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
    void SetText(const std::string& text);

private:
    struct Line {
        std::string raw;
    };
    int FindSectionLine(const std::string& section) const;
    int FindKeyLine(int sectionLine, const std::string& key) const;
    int SectionEnd(int sectionLine) const;

    std::string path_;
    std::vector<Line> lines_;
    std::string newline_ = "\r\n";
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

// Convenience for files that are written key by key: load, write one value, save.
void WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value);

}  // namespace common
