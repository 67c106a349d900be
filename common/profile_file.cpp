#include "common/profile_file.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "common/atomic_file.h"
#include "common/text_util.h"

namespace common {

namespace {

// A section header "[name]" (blanks around allowed); returns the trimmed name.
std::optional<std::string> SectionName(const std::string& raw) {
    std::string t = Trim(raw);
    if (t.size() < 2 || t.front() != '[') {
        return std::nullopt;
    }
    size_t close = t.find(']');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    return Trim(std::string_view(t).substr(1, close - 1));
}

// A "key=value" line; returns the trimmed key name.
std::optional<std::string> KeyName(const std::string& raw) {
    size_t eq = raw.find('=');
    if (eq == std::string::npos) {
        return std::nullopt;
    }
    std::string key = Trim(std::string_view(raw).substr(0, eq));
    if (key.empty() || key.front() == '[') {
        return std::nullopt;
    }
    return key;
}

std::string Value(const std::string& raw) {
    return Trim(raw.substr(raw.find('=') + 1));
}

}  // namespace

int ParseProfileInteger(const std::string& text, int def) {
    std::string t = Trim(text);
    size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size()) {
        return def;
    }
    long long value = 0;
    for (; i < t.size(); ++i) {
        int d = base == 16 ? HexDigitValue(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
        if (d < 0) {
            return def;
        }
        value = value * base + d;
        if (value > static_cast<long long>(UINT_MAX) + 1) {
            return def;
        }
    }
    if (negative) {
        value = -value;
    }
    // Hexadecimal values up to FFFFFFFF wrap into the int range, as a 32-bit reader does.
    if (base == 16 && !negative && value > INT_MAX && value <= static_cast<long long>(UINT_MAX)) {
        return static_cast<int>(static_cast<unsigned int>(value));
    }
    if (value < INT_MIN || value > INT_MAX) {
        return def;
    }
    return static_cast<int>(value);
}

ProfileFile::ProfileFile(std::string path) : path_(std::move(path)) {
    Load();
}

bool ProfileFile::Load() {
    lines_.clear();
    newline_ = "\r\n";
    utf8Bom_ = false;
    utf16_ = false;
    std::string text;
    loadError_ = 0;
    existed_ = ReadWholeFile(path_, text, &loadError_);
    if (!existed_) {
        return false;
    }
    SetText(text);
    return true;
}

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A UTF-16 byte-order mark, or ASCII text in UTF-16: among the first bytes every other one
// is zero and the rest are not.
bool LooksUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        return true;
    }
    const size_t n = std::min<size_t>(text.size() & ~size_t{1}, 64);
    if (n == 0) {
        return false;
    }
    for (size_t zeroAt : {0, 1}) {
        bool pattern = true;
        for (size_t i = 0; i < n && pattern; ++i) {
            pattern = (text[i] == '\0') == (i % 2 == zeroAt);
        }
        if (pattern) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ProfileFile::SetText(const std::string& text) {
    lines_.clear();
    std::string_view rest(text);
    utf8Bom_ = rest.starts_with(kUtf8Bom);
    if (utf8Bom_) {
        rest.remove_prefix(kUtf8Bom.size());
    }
    utf16_ = LooksUtf16(rest);
    // The first line end decides how the lines written back end.
    newline_ = "\r\n";
    const size_t firstEnd = rest.find_first_of("\r\n");
    if (firstEnd != std::string_view::npos) {
        if (rest[firstEnd] == '\n') {
            newline_ = "\n";
        } else if (firstEnd + 1 >= rest.size() || rest[firstEnd + 1] != '\n') {
            newline_ = "\r";
        }
    }
    while (!rest.empty()) {
        const size_t end = rest.find_first_of("\r\n");
        lines_.push_back({std::string(rest.substr(0, end))});
        if (end == std::string_view::npos) {
            break;
        }
        const bool crlf = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n';
        rest.remove_prefix(end + (crlf ? 2 : 1));
    }
}

std::string ProfileFile::Text() const {
    std::string out(utf8Bom_ ? kUtf8Bom : std::string_view());
    for (const Line& line : lines_) {
        out += line.raw;
        out += newline_;
    }
    return out;
}

void ProfileFile::Save() const {
    WriteFileAtomically(path_, Text());
}

int ProfileFile::FindSectionLine(const std::string& section) const {
    if (utf16_) {
        return -1;  // its bytes may look like a section here and there, but mean nothing
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = SectionName(lines_[i].raw);
        if (name && EqualsNoCase(*name, Trim(section))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ProfileFile::SectionEnd(int sectionLine) const {
    size_t i = static_cast<size_t>(sectionLine) + 1;
    while (i < lines_.size() && !SectionName(lines_[i].raw)) {
        ++i;
    }
    return static_cast<int>(i);
}

int ProfileFile::FindKeyLine(int sectionLine, const std::string& key) const {
    int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        auto name = KeyName(lines_[i].raw);
        if (name && EqualsNoCase(*name, Trim(key))) {
            return i;
        }
    }
    return -1;
}

std::optional<std::string> ProfileFile::Find(const std::string& section,
                                             const std::string& key) const {
    int s = FindSectionLine(section);
    if (s < 0) {
        return std::nullopt;
    }
    int k = FindKeyLine(s, key);
    if (k < 0) {
        return std::nullopt;
    }
    return Value(lines_[k].raw);
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& def) const {
    return Find(section, key).value_or(def);
}

int ProfileFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    auto v = Find(section, key);
    return v ? ParseProfileInteger(*v, def) : def;
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool ProfileFile::SectionExists(const std::string& section) const {
    return FindSectionLine(section) >= 0;
}

bool ProfileFile::ValueExists(const std::string& section, const std::string& key) const {
    return Find(section, key).has_value();
}

std::vector<std::string> ProfileFile::ReadSections() const {
    std::vector<std::string> out;
    if (utf16_) {
        return out;
    }
    for (const Line& line : lines_) {
        auto name = SectionName(line.raw);
        if (!name) {
            continue;
        }
        bool seen = false;
        for (const std::string& s : out) {
            seen = seen || EqualsNoCase(s, *name);
        }
        if (!seen) {
            out.push_back(*name);
        }
    }
    return out;
}

std::vector<std::string> ProfileFile::ReadSectionKeys(const std::string& section) const {
    std::vector<std::string> out;
    int s = FindSectionLine(section);
    if (s < 0) {
        return out;
    }
    int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        if (auto name = KeyName(lines_[i].raw)) {
            out.push_back(*name);
        }
    }
    return out;
}

void ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    std::string line = Trim(key) + "=" + value;
    int s = FindSectionLine(section);
    if (s < 0) {
        if (!lines_.empty() && !Trim(lines_.back().raw).empty()) {
            lines_.push_back({""});
        }
        lines_.push_back({"[" + Trim(section) + "]"});
        lines_.push_back({line});
        return;
    }
    int k = FindKeyLine(s, key);
    if (k >= 0) {
        // The value changes in place; the key keeps the spelling the file gave it.
        lines_[k].raw = *KeyName(lines_[k].raw) + "=" + value;
        return;
    }
    // Append after the section's last non-blank line, so a blank separator stays last.
    int at = SectionEnd(s);
    while (at > s + 1 && Trim(lines_[at - 1].raw).empty()) {
        --at;
    }
    lines_.insert(lines_.begin() + at, {line});
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void ProfileFile::EraseSection(const std::string& section) {
    int s;
    while ((s = FindSectionLine(section)) >= 0) {
        lines_.erase(lines_.begin() + s, lines_.begin() + SectionEnd(s));
    }
}

void WriteProfileString(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& value) {
    ProfileFile file(path);
    file.WriteString(section, key, value);
    file.Save();
}

}  // namespace common
