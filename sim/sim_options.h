// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "sim/device_config.h"
#include "sim/fault_plan.h"

namespace sim {

struct SimOptions {
    DeviceConfig config;
    FaultPlan faults;
    std::string linkPath;         // also reachable through this symbolic link
    std::string statePath;        // memories loaded from here at start, saved here at exit
    std::string controlPath;      // named pipe for control commands (unplug, plug, ...)
    bool startUnplugged = false;  // no device until it is plugged in
    bool verbose = false;
};

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A number of milliseconds from 0 to 60000, as control commands take it.
bool ParseMilliseconds(const std::string& text, int& ms);

// Parses the command line of brontel-sim. Returns -1 to go on, or the exit code (help was
// shown, or a usage error was reported on stderr).
int ParseSimOptions(int argc, char** argv, SimOptions& options);

}  // namespace sim
