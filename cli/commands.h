// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include "cli/cli_options.h"

namespace cli {

// Each adds its subcommand(s) to app; the callback stores the exit status in exitCode.
void AddCompileCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddReadCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddPackUpgCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddDeviceCommands(CLI::App& app, const CliOptions& options, int& exitCode);
void AddPortsCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddDoctorCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddShowCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddDiffCommand(CLI::App& app, const CliOptions& options, int& exitCode);
void AddHistoryCommand(CLI::App& app, const CliOptions& options, int& exitCode);

}  // namespace cli
