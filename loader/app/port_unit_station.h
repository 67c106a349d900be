// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/clock.h"
#include "loader/app/loader_commands.h"
#include "loader/app/repeat_download.h"
#include "loader/link/port_target.h"
#include "wire/serial_port.h"

namespace loader {

// A workbench for the repeat engine that needs nothing of a terminal: the keypad is looked
// for on the port the user named (any form: COMn, a path, usb:..., auto) or on the port of
// Kavlo.ini, and each unit goes through the loader's own identify and download, so the log
// lines and the history are those of any download. An unplug is seen when the port no
// longer opens; the person at the bench is told through the callbacks.
class PortUnitStation : public UnitStation {
public:
    struct Callbacks {
        std::function<void(const std::string& text, bool bell)> say;
        std::function<void(const UnitRecord& unit)> record;
        std::function<bool()> stopRequested;
        std::function<std::string()> wallTime;
    };

    // target: the port as the user named it; nothing: the port of Kavlo.ini.
    PortUnitStation(LoaderCommands& commands, SerialPort& port, std::optional<PortTarget> target,
                    common::Clock& clock, Callbacks callbacks);

    bool Present() override;
    bool Identify(UnitRecord& unit) override;
    Outcome Download(const UnitRecord& unit) override;
    void WatchPort(const UnitRecord& unit) override;
    bool PortGone() override;
    void Say(const std::string& text, bool bell) override;
    void Record(const UnitRecord& unit) override;
    bool StopRequested() override;
    std::string WallTime() override;

    // The port as the user named it, for a heading: "COM3", "auto", "/dev/ttyACM0".
    std::string PortGiven() const;

private:
    // The candidates the keypad may be on now.
    std::vector<std::string> Candidates();

    LoaderCommands& commands_;
    SerialPort& port_;
    std::optional<PortTarget> target_;
    common::Clock& clock_;
    Callbacks callbacks_;
    std::string path_;  // where the keypad was last found
    std::string watched_;
    bool gone_ = false;
};

}  // namespace loader
