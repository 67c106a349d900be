// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "common/clock.h"
#include "loader/link/port_settings.h"
#include "wire/serial_port.h"

namespace cli {

// --port auto (the one port where a keypad answers) and --port usb:VID:PID[:SERIAL] (the
// serial device with that identity): the port is found when the command runs.
bool IsPortChoice(const std::optional<std::string>& port);

// The device path the choice leads to now, or nothing with the reason in error.
std::optional<std::string> ResolvePortChoice(const std::string& choice,
                                             const loader::PortSettings& settings,
                                             loader::SerialPort& port, common::Clock& clock,
                                             std::string& error);

}  // namespace cli
