// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_backend_win32.h"
#include "loader/link/serial_port_win32.h"
#include "loader/link/system_devices.h"

namespace loader {

// Each call gives a new Win32SerialPort with no handle; its Open turns "COM12" or "12" into
// "\\.\COM12".
std::unique_ptr<SerialPort> NewSystemSerialPort() {
    return std::make_unique<Win32SerialPort>();
}

std::unique_ptr<HidBackend> NewSystemHidBackend() {
    return std::make_unique<Win32HidBackend>();
}

// The library Win32HidBackend loads, which names what is missing in the message.
const char* SystemHidLibraryName() {
    return Win32HidBackend::kLibrary;
}

// This is constant, and the POSIX build answers false.
bool SystemIsWindows() {
    return true;
}

}  // namespace loader
