// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace cli {

// Options before (or after) the command; the overrides apply to this run only, never saved.
struct CliOptions {
    std::string ini;                  // --ini FILE instead of Kavlo.ini in the data folder
    std::optional<std::string> port;  // --port COMn|n|PATH
    std::optional<int> baud;          // --baud N
    std::optional<int> delay;         // --delay MS
    bool hid = false;                 // --hid
    bool yes = false;                 // --yes: answer OK to every question
    bool json = false;                // --json: one JSON object on stdout at the end
    bool quiet = false;               // --quiet: the log's last line and errors only
    bool noProgress = false;          // --no-progress: no progress bar
};

// Exit status of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

}  // namespace cli
