// SPDX-License-Identifier: GPL-3.0-or-later
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>

#include "source_tree.h"

namespace layers {

namespace fs = std::filesystem;

namespace {

bool IsSource(const fs::path& path) {
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

bool IsQtHeader(const std::string& name) {
    static const std::regex qt("^Q(t[A-Z][A-Za-z]*(/.*)?|[A-Z][A-Za-z]*)$");
    return std::regex_match(name, qt);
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
    return path.lexically_normal().lexically_relative(root).generic_string();
}

void CheckFile(const fs::path& root, const fs::path& file, const FolderRule& rule,
               const std::vector<FolderRule>& rules, std::vector<std::string>& breaches) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::string name = Relative(file, root);
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) {
            continue;
        }
        const std::string header = m[2];
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (m[1] == "<") {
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
        if (targetRule == nullptr || targetRule == &rule) {
            continue;  // a folder without a rule is reported once, by the walk
        }
        const auto& allowed = rule.mayInclude;
        if (std::find(allowed.begin(), allowed.end(), targetRule->folder) == allowed.end()) {
            breaches.push_back(where + rule.folder + " may not include " + header);
        }
    }
}

}  // namespace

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

std::vector<std::string> UnlistedSources(const fs::path& root) {
    std::vector<std::string> unlisted;
    ForEachTreeFile(root, [&](const fs::path& file) {
        if (file.extension() != ".cpp" && file.extension() != ".cc") {
            return;
        }
        const std::regex named(
            "(^|[\\s(/\"])" +
            std::regex_replace(file.filename().string(), std::regex("[.]"), "\\.") +
            "($|[\\s)\"])");
        bool listed = false;
        for (fs::path dir = file.parent_path(); !listed; dir = dir.parent_path()) {
            std::ifstream in(dir / "CMakeLists.txt");
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            std::smatch m;
            listed = std::regex_search(text, m, named);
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
