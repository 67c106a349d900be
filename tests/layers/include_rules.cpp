// SPDX-License-Identifier: GPL-3.0-or-later
#include "include_rules.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "source_tree.h"

namespace layers {

namespace fs = std::filesystem;

namespace {

// Only these four extensions count as sources; .c and any other extension are skipped.
bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// The tree's own scanners, not std::regex: a file that uses <regex> takes seconds to compile.
bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLetter(char c) {
    return IsUpper(c) || (c >= 'a' && c <= 'z');
}
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A capitalised word of letters only: "Widgets", "QWidget" after its Q.
bool IsWord(std::string_view s) {
    return !s.empty() && IsUpper(s[0]) && std::all_of(s.begin(), s.end(), IsLetter);
}

// <QWidget>, <QtWidgets>, <QtCore/qglobal.h>.
bool IsQtHeader(std::string_view name) {
    // "QWidget" passes as Q plus a word. "QtWidgets" fails that test on its lowercase t, then
    // passes through the word after "Qt" ("Widgets"). "QtCore/qglobal.h" passes on "Core", the
    // text between "Qt" and the slash. A bare "Qt" leaves an empty word and fails.
    if (name.size() < 2 || name[0] != 'Q') {
        return false;
    }
    if (IsWord(name.substr(1))) {
        return true;
    }
    if (name[1] != 't') {
        return false;
    }
    const size_t slash = name.find('/');
    // The word starts at offset 2, so its length up to the slash is slash - 2; with no slash, npos
    // takes the rest.
    return IsWord(name.substr(2, slash == std::string_view::npos ? slash : slash - 2));
}

struct IncludeLine {
    char opening;  // '<' or '"'
    std::string header;
};

// The header of an #include line (spaces allowed around the #), or nothing.
std::optional<IncludeLine> ParseInclude(std::string_view line) {
    size_t at = 0;
    auto skipSpaces = [&] {
        while (at < line.size() && IsSpace(line[at])) {
            ++at;
        }
    };
    skipSpaces();
    if (at >= line.size() || line[at] != '#') {
        return std::nullopt;
    }
    ++at;
    skipSpaces();
    // at is at most line.size() here, so substr returns a shorter view and does not throw;
    // "#include_next" fails later, at the check for '<' or '"'.
    if (line.substr(at, 7) != "include") {
        return std::nullopt;
    }
    at += 7;
    skipSpaces();
    if (at >= line.size() || (line[at] != '<' && line[at] != '"')) {
        return std::nullopt;
    }
    const char opening = line[at++];
    const size_t closing = line.find_first_of(">\"", at);
    if (closing == std::string_view::npos || closing == at) {
        return std::nullopt;
    }
    return IncludeLine{opening, std::string(line.substr(at, closing - at))};
}

// name appears in text as a word of its own: after the start, a space, '(', '/' or '"', and
// before the end, a space, ')' or '"'.
bool NamesFile(std::string_view text, std::string_view name) {
    // Each match is tried, restarting one past the last start. "model.cpp" after two spaces
    // counts, "stray/stray.cpp" counts through its '/', but "xmodel.cpp" does not.
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        const bool before = at == 0 || IsSpace(text[at - 1]) ||
                            std::string_view("(/\"").find(text[at - 1]) != std::string_view::npos;
        const bool after = end == text.size() || IsSpace(text[end]) ||
                           std::string_view(")\"").find(text[end]) != std::string_view::npos;
        if (before && after) {
            return true;
        }
    }
    return false;
}

// The rule of the longest folder that holds folder, or nullptr.
const FolderRule* RuleOf(const std::string& folder, const std::vector<FolderRule>& rules) {
    const FolderRule* best = nullptr;
    for (const FolderRule& rule : rules) {
        const bool holds =
            folder == rule.folder || (folder.size() > rule.folder.size() &&
                                      folder.compare(0, rule.folder.size(), rule.folder) == 0 &&
                                      folder[rule.folder.size()] == '/');
        if (holds && (best == nullptr || rule.folder.size() > best->folder.size())) {
            best = &rule;
        }
    }
    return best;
}

std::string Relative(const fs::path& path, const fs::path& root) {
    // generic_string uses '/' on every platform, so results compare equal to the rule folders; the
    // root itself comes out as ".".
    return path.lexically_normal().lexically_relative(root).generic_string();
}

// Lines are numbered from 1 and each breach is prefixed "path:line: ". Angle includes are checked
// only for Qt, and quoted ones are resolved to a file of the tree.
void CheckFile(const fs::path& root, const fs::path& file, const FolderRule& rule,
               const std::vector<FolderRule>& rules, std::vector<std::string>& breaches) {
    const std::string name = Relative(file, root);
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::optional<IncludeLine> include = ParseInclude(line);
        if (!include) {
            continue;
        }
        const std::string& header = include->header;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (include->opening == '<') {
            if (IsQtHeader(header) && !rule.qt) {
                breaches.push_back(where + "Qt header <" + header + "> in " + rule.folder);
            }
            continue;
        }
        // As the compiler looks: beside the file first, then from the top of the tree.
        fs::path target = file.parent_path() / header;
        if (!fs::exists(target)) {
            target = root / header;
        }
        if (!fs::exists(target)) {
            continue;  // a generated header
        }
        const std::string targetFolder = Relative(target.parent_path(), root);
        const FolderRule* targetRule = RuleOf(targetFolder, rules);
        // The pointer comparison works because both pointers point into the same rules vector; a
        // file's own folder is always allowed.
        if (targetRule == nullptr || targetRule == &rule) {
            continue;  // a folder without a rule is reported once, by the walk
        }
        const auto& allowed = rule.mayInclude;
        // The target's rule folder is looked up, not its own folder, so a subfolder without its
        // own rule is allowed wherever its parent is.
        if (std::find(allowed.begin(), allowed.end(), targetRule->folder) == allowed.end()) {
            breaches.push_back(where + rule.folder + " may not include " + header);
        }
    }
}

}  // namespace

// Files whose folder has no rule are not checked, and their folder is reported only once through
// the folders list. The result is sorted, so it does not depend on the order of the walk.
std::vector<std::string> CheckIncludes(const fs::path& root, const std::vector<FolderRule>& rules) {
    std::vector<std::string> breaches;
    std::vector<std::string> folders;
    ForEachTreeFile(root, [&](const fs::path& file) {
        if (!IsSource(file)) {
            return;
        }
        const std::string folder = Relative(file.parent_path(), root);
        const FolderRule* rule = RuleOf(folder, rules);
        if (rule == nullptr) {
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
                breaches.push_back(folder + ": a folder with sources but no rule");
            }
            return;
        }
        CheckFile(root, file, *rule, rules, breaches);
    });
    std::sort(breaches.begin(), breaches.end());
    return breaches;
}

// Each .cpp or .cc file climbs from its own folder upward, reading each CMakeLists.txt until one
// names it. The climb stops after the root or at the top of the filesystem.
std::vector<std::string> UnlistedSources(const fs::path& root) {
    std::vector<std::string> unlisted;
    ForEachTreeFile(root, [&](const fs::path& file) {
        if (file.extension() != ".cpp" && file.extension() != ".cc") {
            return;
        }
        bool listed = false;
        for (fs::path dir = file.parent_path(); !listed; dir = dir.parent_path()) {
            // A folder without CMakeLists.txt yields empty text, which names nothing.
            std::ifstream in(dir / "CMakeLists.txt");
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            const std::string name = file.filename().string();
            listed = NamesFile(text, name);
            // A platform's file is named through the platform: serial_port_${BRONTEL_PLATFORM}.cpp.
            for (const char* platform : {"_posix.cpp", "_win32.cpp"}) {
                if (!listed && name.ends_with(platform)) {
                    // "serial_port_posix.cpp" is looked for as
                    // "serial_port_${BRONTEL_PLATFORM}.cpp".
                    listed = NamesFile(text, name.substr(0, name.size() - std::strlen(platform)) +
                                                 "_${BRONTEL_PLATFORM}.cpp");
                }
            }
            if (dir == root || !dir.has_parent_path() || dir == dir.parent_path()) {
                break;
            }
        }
        if (!listed) {
            unlisted.push_back(Relative(file, root));
        }
    });
    std::sort(unlisted.begin(), unlisted.end());
    return unlisted;
}

}  // namespace layers
