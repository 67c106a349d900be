// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "loader/link/port_settings.h"

namespace cli {

// A wrong option value: kavlo-cli prints the message and exits with 2.
struct UsageError {
    std::string message;
};

// --port read once, as the user gave it: COMn, n, a device path (a relative one is taken from
// the working folder), auto or usb:VID:PID[:SERIAL]. Nothing without --port; throws
// UsageError for a bad value.
std::optional<loader::PortTarget> PortTargetOption(const CliOptions& options);

// The run's own settings from --port, --baud, --delay and --hid, each read once; Kavlo.ini is
// never written with them. Throws UsageError for a bad value.
loader::RunSettings RunSettingsOption(const CliOptions& options);

}  // namespace cli
