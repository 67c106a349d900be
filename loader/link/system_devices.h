// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "loader/link/hid_backend.h"
#include "wire/serial_port.h"

namespace loader {

// The serial port and the HID services of the system the program runs on: a tty and hidapi
// on Linux, a COM port and the HID API on Windows.
std::unique_ptr<SerialPort> NewSystemSerialPort();
std::unique_ptr<HidBackend> NewSystemHidBackend();
// What the HID services load at run time, for a message when it is missing.
const char* SystemHidLibraryName();
// The program runs on Windows: its set-up has other things to check.
bool SystemIsWindows();

}  // namespace loader
