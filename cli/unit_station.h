// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/terminal_view.h"
#include "common/clock.h"
#include "loader/app/loader_commands.h"
#include "loader/app/repeat_download.h"
#include "loader/link/port_inventory.h"
#include "loader/link/port_watch.h"

namespace cli {

// What every unit's JSON line says about the run: the file and the port as the user gave them.
struct StationRun {
    std::string file;         // as given on the command line
    std::string fileSha256;   // of the file's bytes
    std::string imageSha256;  // of the image the download sends
    std::string portGiven;    // --port as given, or "COMn" of Kavlo.ini
};

// The workbench for download --repeat on the real ports: a keypad is there when its port
// opens and it answers; each unit goes through the loader's own identify and download.
class CliUnitStation : public loader::UnitStation {
public:
    // commands: with the run's settings loaded; target: the run's port as given (or Kavlo.ini's
    // COMn, its path resolved), looked for again for each keypad. logFd: the --log file
    // opened for appending, or -1. inventory: where usb:... and auto look (the system's).
    CliUnitStation(loader::LoaderCommands& commands, loader::SerialPort& port, common::Clock& clock,
                   TerminalView& view, const CliOptions& options, loader::PortTarget target,
                   StationRun run, int logFd,
                   loader::PortInventory inventory = loader::PortInventory());
    ~CliUnitStation() override;
    CliUnitStation(const CliUnitStation&) = delete;
    CliUnitStation& operator=(const CliUnitStation&) = delete;

    bool Present() override;
    bool Identify(loader::UnitRecord& unit) override;
    Outcome Download(const loader::UnitRecord& unit) override;
    void WatchPort(const loader::UnitRecord& unit) override;
    bool PortGone() override;
    void Say(const std::string& text, bool bell) override;
    void Record(const loader::UnitRecord& unit) override;
    bool StopRequested() override;
    std::string WallTime() override;

    // The run's summary on stderr (and stdout with --json); also what a second Ctrl+C writes.
    void Summarise(const loader::RepeatSummary& summary);

    // Ctrl+C from now on: the first asks the run to stop after the current keypad and says so
    // at once; a second stops now, after writing the interrupted keypad's JSON line and the
    // summary.
    static void CatchInterrupt();

    // One unit as a JSON line (the --log file, and stdout with --json).
    std::string JsonLine(const loader::UnitRecord& unit) const;

private:
    void StopWatching();
    void WriteLine(const std::string& line) const;

    loader::LoaderCommands& commands_;
    loader::SerialPort& port_;
    common::Clock& clock_;
    TerminalView& view_;
    const CliOptions& options_;
    loader::PortInventory inventory_;
    loader::PortTarget target_;    // as given
    loader::PortTarget resolved_;  // with the path the current keypad was found on
    StationRun run_;
    int logFd_;
    loader::RepeatSummary soFar_;

    loader::PortWatch watch_;  // the keypad's port between two keypads
};

}  // namespace cli
