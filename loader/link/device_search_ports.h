// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "loader/link/hid_link.h"
#include "loader/link/port_settings.h"
#include "wire/serial_port.h"

namespace loader {

// One COM number as the search sees it.
struct ComPortState {
    int comPort = 0;
    std::string path;
    bool available = false;
    int error = 0;  // errno of the failed probe (ENOENT: absent, EACCES: not permitted)
};

// Probes COM1 to COM16 (device paths from settings' "Port Paths", else the default table).
// Nothing is configured or sent.
std::vector<ComPortState> SurveyComPorts(SerialPort& port, const PortSettings& settings);

// What to call a USB HID look-up's outcome, e.g. for a listing: "found", "not found",
// "permission denied", "no library".
const char* HidFindStatusName(HidFindStatus status);

}  // namespace loader
