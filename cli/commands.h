// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/cli_options.h"
#include "cli/command_line.h"

namespace cli {

// Each adds its subcommand(s) to app; the callback stores the exit status in exitCode.
void AddCompileCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddReadCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddPackUpgCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddDeviceCommands(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddPortsCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddDoctorCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddShowCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddDiffCommand(CommandSet& commands, const CliOptions& options, int& exitCode);
void AddHistoryCommand(CommandSet& commands, const CliOptions& options, int& exitCode);

}  // namespace cli
