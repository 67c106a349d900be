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
    std::string station;              // download --station NAME: carried into its records
    std::string operatorName;         // download --operator NAME: likewise
};

// Exit status of every command: 0, 1 and 2 as ever, and a status of its own for each kind of
// failure a script most needs to tell apart (docs/cli.md, --help).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;         // anything else; --repeat: a keypad failed
inline constexpr int kExitUsage = 2;          // the command line cannot be run
inline constexpr int kExitFile = 3;           // the file is missing, unreadable or of no known kind
inline constexpr int kExitPort = 4;           // the port is missing, busy or not allowed
inline constexpr int kExitNoKeypad = 5;       // no keypad (or several) answered, or not in full
inline constexpr int kExitNotSent = 6;        // refused by a check or cancelled: nothing sent
inline constexpr int kExitTransfer = 7;       // the transfer or erase started and failed
inline constexpr int kExitInterrupted = 130;  // Ctrl+C (SIGTERM: 143)

}  // namespace cli
