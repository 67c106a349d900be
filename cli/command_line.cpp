// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

namespace cli {

// Implements Command and CommandSet as thin wrappers over a CLI11 App. Each builder call registers
// one option, flag or callback on the wrapped App and returns the same Command so calls can be
// chained. Values land in the referenced variables only when CLI11 parses, so those variables must
// live until then.
Command& Command::Argument(const char* name, std::string& into, const char* help) {
    app_->add_option(name, into, help)->required();
    return *this;
}

Command& Command::Option(const char* names, std::string& into, const char* help) {
    app_->add_option(names, into, help);
    return *this;
}

Command& Command::RequiredOption(const char* names, std::string& into, const char* help) {
    app_->add_option(names, into, help)->required();
    return *this;
}

Command& Command::Option(const char* names, std::optional<int>& into, const char* help) {
    app_->add_option(names, into, help);
    return *this;
}

Command& Command::Flag(const char* names, bool& into, const char* help) {
    app_->add_flag(names, into, help);
    return *this;
}

Command& Command::FlagWithNumber(const char* name, std::optional<int>& into, int bare,
                                 const char* help) {
    // The braces give CLI11 the value for a bare flag; e.g. name "--wait" with bare 30 becomes
    // "--wait{30}". When the flag is repeated, the last value wins.
    const std::string names = std::string(name) + "{" + std::to_string(bare) + "}";
    app_->add_flag_function(
            names, [&into](int64_t value) { into = static_cast<int>(value); }, help)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    return *this;
}

Command& Command::Run(std::function<void()> run) {
    app_->callback(std::move(run));
    return *this;
}

std::string Command::Help() const {
    return app_->help();
}

Command CommandSet::Add(const char* name, const char* description) {
    return Command(*app_->add_subcommand(name, description));
}

}  // namespace cli
