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

    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);
    void EraseSection(const std::string& section);

    // The document as it would be saved.
    std::string Text() const;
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
    bool existed_ = false;
};

// Integer as the profile layer reads it: the whole trimmed text as a decimal number with an
// optional sign, or hexadecimal after "0x" or "$"; anything else, or a number outside the
// int range, gives def.
int ParseProfileInteger(const std::string& text, int def);

// Convenience for files that are written key by key: load, write one value, save.
void WriteProfileString(const std::string& path, const std::string& section,
                        const std::string& key, const std::string& value);

}  // namespace common
