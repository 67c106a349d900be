// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace cli {

// One command of kavlo-cli as its file declares it: its arguments, options and flags, and
// what it runs once the command line is read. The commands see only this header; the option
// parser's own header, which costs every file that includes it ten seconds and more of
// compiling, is included by command_line.cpp and main.cpp alone.
class Command {
public:
    explicit Command(CLI::App& app) : app_(&app) {}

    // A positional argument, always required.
    Command& Argument(const char* name, std::string& into, const char* help);
    // An option with a value, as "-o,--output".
    Command& Option(const char* names, std::string& into, const char* help);
    Command& RequiredOption(const char* names, std::string& into, const char* help);
    Command& Option(const char* names, std::optional<int>& into, const char* help);
    Command& Flag(const char* names, bool& into, const char* help);
    // A flag that may carry a number, as "--wait" or "--wait=30": into is bare when given
    // without one, and stays as it was when the flag is not given.
    Command& FlagWithNumber(const char* name, std::optional<int>& into, int bare, const char* help);
    Command& Run(std::function<void()> run);

    // The command's usage, as its --help shows it.
    std::string Help() const;

private:
    CLI::App* app_;
};

// Where the commands' files add their commands to kavlo-cli's command line.
class CommandSet {
public:
    explicit CommandSet(CLI::App& app) : app_(&app) {}

    Command Add(const char* name, const char* description);

private:
    CLI::App* app_;
};

}  // namespace cli
