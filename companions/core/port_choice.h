// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "loader/link/port_open_error.h"
#include "loader/link/port_settings.h"
#include "wire/serial_port.h"

namespace companions {

// What a COM number stands for on this machine right now.
struct PortRow {
    int comPort = 0;
    std::string path;
    loader::PortState state = loader::PortState::kFailed;
    int error = 0;  // errno of the failed probe
};

// COM1 to COM16 with their device paths (the loader's rule) and state; each port that exists
// is opened and closed again, nothing is configured or sent.
std::vector<PortRow> ListPorts(loader::SerialPort& port, const loader::PortSettings& settings);
// A probe's state; a number without a device path (not opened, no errno) is missing.
loader::PortState PortStateOf(bool opened, int error);

// The "ComType" letter the editor shows: the device's own connection letter when it answered
// (R, U or V, either case), otherwise guessed from the device path: a USB CDC port (ttyACM)
// is "V", anything else a serial line "R".
char ComTypeFor(const std::string& path, uint8_t connectionLetter);

// Writes the chosen port through the loader's settings code: ComPort, ComType and the line
// settings, creating the file's folder when it is missing. Throws std::system_error naming
// the file or folder when it cannot be written.
void SavePortChoice(const std::string& iniPath, const loader::PortSettings& settings, char comType);

}  // namespace companions
