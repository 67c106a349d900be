// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "common/text_util.h"

namespace common {

namespace {

// Uses HOME when set and non-empty, then the password database entry, and "/tmp" as a last resort.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/tmp";
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." from user-dirs.dirs, as the desktop sets it up.
std::string XdgDocumentsFromConfig(const std::string& home) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string config = (configHome != nullptr && *configHome != '\0') ? std::string(configHome)
                                                                        : home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        std::string t = Trim(line);
        const std::string key = "XDG_DOCUMENTS_DIR=";
        // rfind at position 0 matches only lines that begin with the key.
        if (t.rfind(key, 0) != 0) {
            continue;
        }
        std::string value = t.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            // "$HOME" is expanded only as a prefix: "$HOME/Docs" becomes home plus "/Docs".
            value = home + value.substr(5);
        }
        // A documents folder equal to home means "not set up" to the desktop too.
        if (!value.empty() && value.front() == '/' && value != home && value != home + "/") {
            // Trailing slashes are trimmed, but a lone "/" stays.
            while (value.size() > 1 && value.back() == '/') {
                value.pop_back();
            }
            return value;
        }
    }
    // Empty tells DocumentsFolder to fall back to home plus "/Documents".
    return {};
}

}  // namespace

std::string DocumentsFolder() {
    std::string home = HomeFolder();
    std::string xdg = XdgDocumentsFromConfig(home);
    return xdg.empty() ? home + "/Documents" : xdg;
}

}  // namespace common
