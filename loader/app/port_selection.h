// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "loader/link/device_identity.h"
#include "loader/link/port_inventory.h"
#include "loader/link/port_settings.h"
#include "loader/link/port_target.h"
#include "wire/serial_port.h"

namespace loader {

// Where a port choice led: the path to open, or why there is none.
struct PortPick {
    std::string path;   // empty: none
    std::string error;  // why not, naming the candidates
    bool Found() const { return !path.empty(); }
};

// The serial device with that identity, by its stable name when it has one. An error when
// none or several match.
PortPick FindUsbPort(const PortInventory& inventory, const UsbPortSpec& spec);

// Every port a keypad could be on: the serial devices of the system and the paths Kavlo.ini
// names in "Port Paths", each once, in that order.
std::vector<std::string> CandidatePorts(const PortInventory& inventory,
                                        const PortSettings& settings);

// A port where a keypad answered, and what it said.
struct AnsweringKeypad {
    std::string path;
    DeviceIdentity identity;
};

// Asks every candidate that opens for its keypad's identification (at the configured line
// settings), one after another, the wire carrying the identification alone. Ports that do
// not open are skipped; tried (when given) gets every port that opened.
std::vector<AnsweringKeypad> AskEveryPort(const std::vector<std::string>& candidates,
                                          const PortSettings& settings, SerialPort& port,
                                          common::Clock& clock,
                                          std::vector<std::string>* tried = nullptr);

// The one candidate where identification succeeds (at the configured line settings). Ports
// that do not open are skipped without a word; an error names the ports that answered when
// there are several, or the ports tried when none answered.
PortPick FindAnsweringPort(const std::vector<std::string>& candidates, const PortSettings& settings,
                           SerialPort& port, common::Clock& clock);

}  // namespace loader
