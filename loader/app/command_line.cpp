// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/command_line.h"

#include <algorithm>

namespace loader {

namespace {
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view text) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        std::string arg;
        bool quoted = false;
        while (i < text.size() && (quoted || !IsBlank(text[i]))) {
            if (text[i] == '"') {
                quoted = !quoted;
            } else {
                arg += text[i];
            }
            ++i;
        }
        args.push_back(arg);
    }
    return args;
}

std::vector<std::string> ArgumentsFromArgv(const std::vector<std::string>& argv) {
    std::vector<std::string> args;
    for (std::string arg : argv) {
        arg.erase(std::remove(arg.begin(), arg.end(), '"'), arg.end());
        args.push_back(arg);
    }
    return args;
}

}  // namespace loader
