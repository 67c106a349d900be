// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/profile_file.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "common/atomic_file.h"
#include "common/text_util.h"

namespace common {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// A section this long gets a hash of its keys on its first lookup; a shorter one is searched
// line by line, which costs no more.
constexpr size_t kKeyIndexFrom = 16;
// A section shorter than this is searched where it lies in the file's bytes.
constexpr uint64_t kScanInPlaceBytes = 1024;

// A section header "[name]" (blanks around allowed); the trimmed name.
std::optional<std::string_view> SectionName(std::string_view raw) {
    // The name is whatever lies between the '[' and the first ']', trimmed, and any text after
    // that ']' is ignored. So "  [ Port ] ;x" gives "Port", and "[]" is still a header, with an
    // empty name.
    std::string_view t = TrimView(raw);
    if (t.size() < 2 || t.front() != '[') {
        return std::nullopt;
    }
    size_t close = t.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return TrimView(t.substr(1, close - 1));
}

// A "key=value" line; the trimmed key name.
std::optional<std::string_view> KeyName(std::string_view raw) {
    // Only the first '=' splits the line. A line whose trimmed key is empty or starts with '[' is
    // not a key, so "=x" and "[a]=b" are both skipped.
    size_t eq = raw.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view key = TrimView(raw.substr(0, eq));
    if (key.empty() || key.front() == '[') {
        return std::nullopt;
    }
    return key;
}

// Precondition: raw holds an '=', as KeyName has checked. Everything after the first '=' is the
// value, so "k = a=b " gives "a=b".
std::string_view Value(std::string_view raw) {
    return TrimView(raw.substr(raw.find('=') + 1));
}

}  // namespace

int ParseProfileInteger(const std::string& text, int def) {
    std::string t = Trim(text);
    size_t i = 0;
    bool negative = false;
    // At most one sign, and it must come before any "$" or "0x" prefix: "-$10" gives -16, while
    // "$-10" gives def.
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
    // Nothing left after the sign and prefix, as in "", "-" or "0x", gives def.
    if (i >= t.size()) {
        return def;
    }
    long long value = 0;
    for (; i < t.size(); ++i) {
        // Any character that is not a digit of the chosen base, including an inner blank, makes
        // the whole text give def.
        int d = base == 16 ? HexDigitValue(t[i]) : (t[i] >= '0' && t[i] <= '9' ? t[i] - '0' : -1);
        if (d < 0) {
            return def;
        }
        value = value * base + d;
        // Checking after each digit keeps value far from the long long limit, so a long string of
        // digits stops here instead of overflowing.
        if (value > static_cast<long long>(UINT_MAX) + 1) {
            return def;
        }
    }
    if (negative) {
        value = -value;
    }
    // Hexadecimal values up to FFFFFFFF wrap into the int range, as a 32-bit reader does.
    if (base == 16 && !negative && value > INT_MAX && value <= static_cast<long long>(UINT_MAX)) {
        // "$FFFFFFFF" is 4294967295 and becomes -1, and "$80000000" becomes INT_MIN. The decimal
        // text "4294967295" gets def from the range check below.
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
    // The document is emptied first, so a failed read leaves it empty rather than holding the
    // previous file.
    SetText(std::string());
    std::string text;
    loadError_ = 0;
    existed_ = ReadWholeFile(path_, text, &loadError_);
    if (!existed_) {
        return false;
    }
    SetText(std::move(text));
    return true;
}

namespace {

// A UTF-16 byte-order mark, or ASCII text in UTF-16: among the first bytes every other one
// is zero and the rest are not.
bool LooksUtf16(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        return true;
    }
    // Only an even count of bytes, at most 64, is compared, so a one-byte text is never taken for
    // UTF-16.
    const size_t n = std::min<size_t>(text.size() & ~size_t{1}, 64);
    if (n == 0) {
        return false;
    }
    // With zeroAt 1, "A\0B\0" matches; with zeroAt 0, "\0A\0B" matches. A single byte that breaks
    // the alternation rejects that pattern.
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

std::string_view EndText(uint8_t end) {
    // The array is indexed by a LineEnd value, so its order must stay kNone, kLf, kCrLf, kCr, as
    // in the enum and in ForEachLine's numbers.
    constexpr std::string_view kEnds[] = {"", "\n", "\r\n", "\r"};
    return kEnds[end];
}

}  // namespace

size_t ProfileFile::NoCaseHash::operator()(std::string_view name) const noexcept {
    // Hashing the uppercased bytes gives "Port" and "PORT" the same hash, which the transparent
    // lookups need, since NoCaseEqual calls them equal.
    size_t h = 14695981039346656037ULL;  // FNV-1a
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(ToUpperAscii(c))) * 1099511628211ULL;
    }
    return h;
}

bool ProfileFile::NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualsNoCase(a, b);
}

namespace {

// The end of the line starting at `at` (CR LF, LF or a lone CR), with memchr for both
// characters: the scan of a large file runs at memory speed.
struct LineScanner {
    std::string_view text;
    size_t nextLf = 0;  // where the next LF or CR at or after the last position is (or npos)
    size_t nextCr = 0;
    bool lfKnown = false;
    bool crKnown = false;

    static size_t Find(std::string_view text, size_t from, char c) {
        if (from >= text.size()) {
            return std::string_view::npos;
        }
        const void* p = std::memchr(text.data() + from, c, text.size() - from);
        return p == nullptr ? std::string_view::npos
                            : static_cast<size_t>(static_cast<const char*>(p) - text.data());
    }
    // The first CR or LF at or after `from`.
    size_t NextEnd(size_t from) {
        // A cached position is reused until the scan passes it. A miss (npos) stays final, so a
        // file with only LF ends searches for CR just once instead of once per line.
        if (!lfKnown || (nextLf != std::string_view::npos && nextLf < from)) {
            nextLf = Find(text, from, '\n');
            lfKnown = true;
        }
        if (!crKnown || (nextCr != std::string_view::npos && nextCr < from)) {
            nextCr = Find(text, from, '\r');
            crKnown = true;
        }
        return std::min(nextLf, nextCr);
    }
};

}  // namespace

// Calls take(line) for each line of text[begin, end); take returns false to stop.
template <typename Take>
static void ForEachLine(std::string_view all, uint64_t begin, uint64_t end, Take take) {
    // Cutting the view at end makes a section body stop where the next header begins. A final line
    // with no line end is reported with end 0, and nothing after the last line end yields no empty
    // line.
    const std::string_view text = all.substr(0, end);
    LineScanner scan{text};
    size_t at = begin;
    while (at < text.size()) {
        size_t stop = scan.NextEnd(at);
        uint32_t lineEnd = 0;  // LineEnd as a number
        size_t next;
        if (stop == std::string_view::npos) {
            stop = text.size();
            next = stop;
        } else if (text[stop] == '\n') {
            lineEnd = 1;
            next = stop + 1;
        } else if (stop + 1 < text.size() && text[stop + 1] == '\n') {
            lineEnd = 2;
            next = stop + 2;
        } else {
            lineEnd = 3;
            next = stop + 1;
        }
        if (!take(at, stop - at, lineEnd)) {
            return;
        }
        at = next;
    }
}

void ProfileFile::SetText(std::string text) {
    text_ = std::move(text);
    // The owned lines, the sections and the name index all describe the old text, so they are
    // dropped before the new text is parsed.
    owned_.clear();
    preamble_ = Body{};
    sections_.clear();
    slots_.clear();
    const std::string_view all(text_);
    utf8Bom_ = all.starts_with(kUtf8Bom);
    const size_t start = utf8Bom_ ? kUtf8Bom.size() : 0;
    utf16_ = LooksUtf16(all.substr(start));
    // The first line end decides how the lines written later end.
    newline_ = LineEnd::kCrLf;
    // For example, "a\nb\r\n" gives kLf, a text ending in a lone "\r" gives kCr, and a text with
    // no line end keeps kCrLf.
    const size_t firstEnd = all.find_first_of("\r\n", start);
    if (firstEnd != std::string_view::npos) {
        if (all[firstEnd] == '\n') {
            newline_ = LineEnd::kLf;
        } else if (firstEnd + 1 >= all.size() || all[firstEnd + 1] != '\n') {
            newline_ = LineEnd::kCr;
        }
    }
    preamble_.begin = start;
    Body* body = &preamble_;
    ForEachLine(all, start, all.size(), [&](size_t at, size_t size, uint32_t end) {
        // UTF-16 bytes may look like a section here and there, but mean nothing.
        const std::string_view line = all.substr(at, size);
        const size_t first = line.find_first_not_of(" \t");
        // The cheap '[' test skips most lines before SectionName runs. In UTF-16 text no section
        // is made, so all of it stays in the preamble.
        if (utf16_ || first == std::string_view::npos || line[first] != '[' || !SectionName(line)) {
            return true;
        }
        // The previous body ends where this header begins; the header line itself belongs to no
        // body.
        body->end = at;
        Section section;
        section.header = {at, static_cast<uint32_t>(size), static_cast<LineEnd>(end), false};
        // The body begins after the header's own line end: "[A]\r\n" at offset 0 gives a body
        // starting at 5.
        section.body.begin = at + size + EndText(static_cast<uint8_t>(end)).size();
        sections_.push_back(std::move(section));
        // The pointer to sections_.back() stays valid while more sections are pushed, because
        // sections_ is a deque.
        body = &sections_.back().body;
        return true;
    });
    body->end = all.size();
    IndexSections();
}

const std::vector<ProfileFile::LineRef>& ProfileFile::Lines(const Body& body) const {
    // Each body is split once, on first need, and the lines are kept in the mutable fields. Until
    // then Text() copies the body's bytes unchanged.
    if (!body.split) {
        ForEachLine(text_, body.begin, body.end, [&](size_t at, size_t size, uint32_t end) {
            body.lines.push_back(
                {at, static_cast<uint32_t>(size), static_cast<LineEnd>(end), false});
            return true;
        });
        body.split = true;
    }
    return body.lines;
}

std::vector<ProfileFile::LineRef>& ProfileFile::Lines(Body& body) {
    static_cast<const ProfileFile*>(this)->Lines(static_cast<const Body&>(body));
    return body.lines;
}

void ProfileFile::IndexSections() {
    // The capacity is the smallest power of two, at least 16, that holds twice the section count:
    // 20 sections give 16, then 32, then 64. Keeping the table at most half full means every probe
    // ends at an empty slot.
    size_t capacity = 16;
    while (capacity < sections_.size() * 2) {
        capacity *= 2;
    }
    slots_.assign(capacity, Slot{});
    // Sections are inserted in file order, so of several sections with one name, the first gets
    // the slot.
    for (size_t i = 0; i < sections_.size(); ++i) {
        IndexSection(static_cast<uint32_t>(i));
    }
}

void ProfileFile::IndexSection(uint32_t number) {
    // The table grows before it would become more than half full: with 16 slots, section number 8
    // (the ninth) triggers a rebuild to 32.
    if ((static_cast<size_t>(number) + 1) * 2 > slots_.size()) {
        IndexSections();  // grows the table; indexes this section too
        return;
    }
    const std::string_view name = Name(sections_[number]);
    // Only 32 bits of the hash are kept in the slot; they let most probes skip the name
    // comparison.
    const auto hash = static_cast<uint32_t>(NoCaseHash{}(name));
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.section == kNoSection) {
            slot = {number, hash};
            return;
        }
        if (slot.hash == hash && EqualsNoCase(Name(sections_[slot.section]), name)) {
            return;  // the first section of a name wins
        }
    }
}

ProfileFile::KeyIndexSlot::KeyIndexSlot(const KeyIndexSlot& other)
    : index(other.index ? std::make_unique<NameIndex>(*other.index) : nullptr) {}

ProfileFile::KeyIndexSlot& ProfileFile::KeyIndexSlot::operator=(const KeyIndexSlot& other) {
    index = other.index ? std::make_unique<NameIndex>(*other.index) : nullptr;
    return *this;
}

std::string_view ProfileFile::Name(const Section& section) const {
    // Each header was either accepted by SectionName while parsing or built as "[name]" by
    // WriteString, so the optional has a value.
    return *SectionName(LineText(section.header));
}

std::string_view ProfileFile::LineText(const LineRef& line) const {
    if (line.owned) {
        // For an owned line, at is an index into owned_, and size is not used.
        return owned_[line.at];
    }
    return std::string_view(text_).substr(line.at, line.size);
}

ProfileFile::LineRef ProfileFile::OwnedLine(std::string text, LineEnd end) {
    LineRef line;
    // Lines refer to owned_ by index rather than by pointer, so a LineRef stays valid as owned_
    // grows.
    line.at = owned_.size();
    line.size = static_cast<uint32_t>(text.size());
    line.end = end;
    line.owned = true;
    owned_.push_back(std::move(text));
    return line;
}

std::string ProfileFile::Text() const {
    std::string out;
    out.reserve(text_.size() + 64);
    if (utf8Bom_) {
        out += kUtf8Bom;
    }
    auto put = [&](const LineRef& line) {
        out += LineText(line);
        out += EndText(static_cast<uint8_t>(line.end));
    };
    auto putBody = [&](const Body& body) {
        if (!body.split) {
            // An unsplit body is copied as the file's original bytes, so parts the writes never
            // touched come out byte for byte.
            out.append(text_, body.begin, body.end - body.begin);
            return;
        }
        for (const LineRef& line : body.lines) {
            put(line);
        }
    };
    putBody(preamble_);
    for (const Section& section : sections_) {
        put(section.header);
        putBody(section.body);
    }
    return out;
}

void ProfileFile::Save() const {
    WriteFileAtomically(path_, Text());
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view name) const {
    name = TrimView(name);
    const auto hash = static_cast<uint32_t>(NoCaseHash{}(name));
    const size_t mask = slots_.size() - 1;
    // The search probes linearly from the hash's slot, and an empty slot ends it. The
    // !slots_.empty() test keeps a default-constructed object, which has no table yet, from
    // probing.
    for (size_t i = hash & mask; !slots_.empty(); i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.section == kNoSection) {
            break;
        }
        if (slot.hash == hash && EqualsNoCase(Name(sections_[slot.section]), name)) {
            return &sections_[slot.section];
        }
    }
    return nullptr;
}

ProfileFile::Section* ProfileFile::FindSection(std::string_view name) {
    return const_cast<Section*>(static_cast<const ProfileFile*>(this)->FindSection(name));
}

long ProfileFile::FindKey(const Section& section, std::string_view key) const {
    key = TrimView(key);
    const std::vector<LineRef>& lines = Lines(section.body);
    // Under kKeyIndexFrom lines the search is linear, and the first matching key wins.
    if (lines.size() < kKeyIndexFrom) {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto name = KeyName(LineText(lines[i]));
            if (name && EqualsNoCase(*name, key)) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }
    std::unique_ptr<NameIndex>& keys = section.keys.index;
    if (!keys) {
        keys = std::make_unique<NameIndex>();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (auto name = KeyName(LineText(lines[i]))) {
                // try_emplace keeps the first line of each name, so a duplicate key later in the
                // section is never returned. WriteString keeps this index current.
                keys->try_emplace(std::string(*name), i);
            }
        }
    }
    auto it = keys->find(key);
    return it == keys->end() ? -1 : static_cast<long>(it->second);
}

std::optional<std::string_view> ProfileFile::FindKeyLine(const Section& section,
                                                         std::string_view key) const {
    const Body& body = section.body;
    // A short section is read where it lies; a long one is split and gets its key index.
    if (!body.split && body.end - body.begin < kScanInPlaceBytes) {
        key = TrimView(key);
        std::optional<std::string_view> found;
        ForEachLine(text_, body.begin, body.end, [&](size_t at, size_t size, uint32_t) {
            const std::string_view line = std::string_view(text_).substr(at, size);
            auto name = KeyName(line);
            if (name && EqualsNoCase(*name, key)) {
                found = line;
                return false;
            }
            return true;
        });
        return found;
    }
    // FindKey splits the body, so body.lines is filled by the time k indexes it.
    const long k = FindKey(section, key);
    if (k < 0) {
        return std::nullopt;
    }
    return LineText(body.lines[k]);
}

std::optional<std::string> ProfileFile::Find(const std::string& section,
                                             const std::string& key) const {
    const Section* s = FindSection(section);
    if (s == nullptr) {
        return std::nullopt;
    }
    const auto line = FindKeyLine(*s, key);
    if (!line) {
        return std::nullopt;
    }
    return std::string(Value(*line));
}

std::string ProfileFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& def) const {
    return Find(section, key).value_or(def);
}

int ProfileFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    auto v = Find(section, key);
    // A value that is not a number, such as "yes", gives def, not 0.
    return v ? ParseProfileInteger(*v, def) : def;
}

bool ProfileFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    // Any nonzero integer reads as true. A non-numeric value falls back to def, so "abc" with def
    // true reads as 1 and so as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool ProfileFile::SectionExists(const std::string& section) const {
    return FindSection(section) != nullptr;
}

bool ProfileFile::ValueExists(const std::string& section, const std::string& key) const {
    const Section* s = FindSection(section);
    return s != nullptr && FindKeyLine(*s, key).has_value();
}

std::vector<std::string> ProfileFile::ReadSections() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < sections_.size(); ++i) {
        // A section is listed only if the index maps its name to it, which holds just for the
        // first section of that name; later duplicates are skipped.
        if (FindSection(Name(sections_[i])) == &sections_[i]) {
            out.emplace_back(Name(sections_[i]));
        }
    }
    return out;
}

std::vector<std::string> ProfileFile::ReadSectionKeys(const std::string& section) const {
    std::vector<std::string> out;
    if (const Section* s = FindSection(section)) {
        // Every key line is listed, so a key that appears twice in the section is listed twice.
        for (const LineRef& line : Lines(s->body)) {
            if (auto name = KeyName(LineText(line))) {
                out.emplace_back(*name);
            }
        }
    }
    return out;
}

ProfileFile::LineRef* ProfileFile::LastLine() {
    if (!sections_.empty()) {
        Section& last = sections_.back();
        std::vector<LineRef>& lines = Lines(last.body);
        // A last section with an empty body ends at its header.
        return lines.empty() ? &last.header : &lines.back();
    }
    std::vector<LineRef>& lines = Lines(preamble_);
    // The result is nullptr only for an empty document.
    return lines.empty() ? nullptr : &lines.back();
}

void ProfileFile::InsertLine(Section& section, size_t at, LineRef line) {
    std::vector<LineRef>& lines = Lines(section.body);
    // Only the document's last line can lack a line end; one that gets a successor needs it.
    LineRef& before = at > 0 ? lines[at - 1] : section.header;
    if (before.end == LineEnd::kNone) {
        before.end = newline_;
    }
    lines.insert(lines.begin() + static_cast<long>(at), line);
}

void ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    const std::string_view keyName = TrimView(key);
    Section* s = FindSection(section);
    if (s == nullptr) {
        // For a new section, the last line first gets a line end, then a blank line is added if
        // that last line has text; the header and the key line follow.
        LineRef* last = LastLine();
        if (last != nullptr) {
            if (last->end == LineEnd::kNone) {
                last->end = newline_;
            }
            if (!TrimView(LineText(*last)).empty()) {
                LineRef blank = OwnedLine("", newline_);
                Lines(sections_.empty() ? preamble_ : sections_.back().body).push_back(blank);
            }
        }
        Section added;
        added.header = OwnedLine("[" + Trim(section) + "]", newline_);
        // The new body has no range in text_; marking it split makes Text() write its lines
        // instead of copying bytes.
        added.body.split = true;
        added.body.lines.push_back(OwnedLine(std::string(keyName) + "=" + value, newline_));
        sections_.push_back(std::move(added));
        // FindSection found no section of this name, so the new one is entered into the index
        // under its name.
        IndexSection(static_cast<uint32_t>(sections_.size() - 1));
        return;
    }
    const long k = FindKey(*s, keyName);
    std::vector<LineRef>& lines = s->body.lines;  // split by FindKey
    if (k >= 0) {
        // The value changes in place; the key keeps the spelling the file gave it, and the
        // line its end.
        LineRef& line = lines[k];
        const std::string_view spelled = *KeyName(LineText(line));
        // OwnedLine's argument is built before the call, so the text that spelled points into is
        // copied before owned_ grows.
        line = OwnedLine(std::string(spelled) + "=" + value, line.end);
        return;
    }
    // Append after the section's last non-blank line, so a blank separator stays last.
    size_t at = lines.size();
    // Example: lines "a=1", "", "" give at = 1, so the new key goes between "a=1" and the blank
    // lines.
    while (at > 0 && TrimView(LineText(lines[at - 1])).empty()) {
        --at;
    }
    InsertLine(*s, at, OwnedLine(std::string(keyName) + "=" + value, newline_));
    // Only blank lines follow the new one, so the other keys keep their places.
    if (s->keys.index) {
        s->keys.index->try_emplace(std::string(keyName), at);
    }
}

void ProfileFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    // Written in decimal, which ParseProfileInteger reads back to the same value.
    WriteString(section, key, std::to_string(value));
}

void ProfileFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void ProfileFile::EraseSection(const std::string& section) {
    const std::string_view name = TrimView(section);
    // Every section of that name is removed, not only the first one that lookups return.
    const auto erased = std::remove_if(sections_.begin(), sections_.end(), [&](const Section& s) {
        return EqualsNoCase(Name(s), name);
    });
    if (erased == sections_.end()) {
        return;
    }
    sections_.erase(erased, sections_.end());
    // Section numbers shift after the removal, so the whole name index is rebuilt.
    IndexSections();
}

}  // namespace common
