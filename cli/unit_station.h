// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_options.h"
#include "common/clock.h"
#include "loader/app/loader_commands.h"
#include "loader/app/repeat_download.h"

namespace cli {

// The workbench for download --repeat on the real ports: a keypad is there when its port
// opens and it answers; each unit goes through the loader's own
// identify and download.
class CliUnitStation : public loader::UnitStation {
public:
    // options: the run's options without a port choice; choice: --port auto or usb:..., if
    // given. log: where each unit's JSON line goes, if anywhere.
    CliUnitStation(loader::LoaderCommands& commands, loader::SerialPort& port, common::Clock& clock,
                   const CliOptions& options, std::optional<std::string> choice, std::ostream* log);

    bool Present() override;
    bool Identify(loader::UnitRecord& unit) override;
    Outcome Download() override;
    void Say(const std::string& text, bool bell) override;
    void Record(const loader::UnitRecord& unit) override;
    bool StopRequested() override;
    std::string WallTime() override;

    // Ctrl+C from now on asks the run to stop after the current unit; a second one stops at
    // once as elsewhere.
    static void CatchInterrupt();

private:
    // The settings of Kavlo.ini with the run's overrides and the port found, if any.
    loader::PortSettings Settings();

    loader::LoaderCommands& commands_;
    loader::SerialPort& port_;
    common::Clock& clock_;
    const CliOptions& options_;
    std::optional<std::string> choice_;
    std::ostream* log_;
    std::string path_;  // the keypad's port as last found
};

// One unit as a JSON line for the --log file.
std::string UnitJsonLine(const loader::UnitRecord& unit);

}  // namespace cli
