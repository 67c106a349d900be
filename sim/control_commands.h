// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sim {

// The control commands brontel-sim understands, by their first word; each part of the
// program adds its own (the device's presence, its keys, ...).
class ControlCommands {
public:
    // Acts on the words after the command; returns an error text, empty on success.
    using Handler = std::function<std::string(const std::vector<std::string>& args)>;

    void Add(const std::string& word, const std::string& usage, Handler handler);
    // Runs one command line; returns an error text, empty on success.
    std::string Run(const std::string& line) const;
    // One usage per line, for --help and for an unknown command.
    std::string Usage() const;

private:
    struct Command {
        std::string word;
        std::string usage;
        Handler handler;
    };
    std::vector<Command> commands_;
};

// Splits a command line at blanks.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace sim
