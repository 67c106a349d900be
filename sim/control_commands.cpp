// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/control_commands.h"

#include <sstream>

namespace sim {

// Any run of whitespace separates words, so "key  5\t2" gives key, 5 and 2.
std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

void ControlCommands::Add(const std::string& word, const std::string& usage, Handler handler) {
    commands_.push_back({word, usage, std::move(handler)});
}

// A blank line counts as success; the first command added with a matching word wins, and its
// handler sees only the words after it.
std::string ControlCommands::Run(const std::string& line) const {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) {
        return {};
    }
    for (const Command& command : commands_) {
        if (command.word == words.front()) {
            words.erase(words.begin());
            return command.handler(words);
        }
    }
    return "unknown control command \"" + words.front() + "\"; known:\n" + Usage();
}

std::string ControlCommands::Usage() const {
    std::string text;
    for (const Command& command : commands_) {
        text += "  " + command.usage + "\n";
    }
    return text;
}

}  // namespace sim
