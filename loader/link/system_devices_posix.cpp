// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_hidapi_backend.h"
#include "loader/link/serial_port_posix.h"
#include "loader/link/system_devices.h"

namespace loader {

// Each call gives a new PosixSerialPort that starts closed, with no descriptor; the caller owns
// it.
std::unique_ptr<SerialPort> NewSystemSerialPort() {
    return std::make_unique<PosixSerialPort>();
}

std::unique_ptr<HidBackend> NewSystemHidBackend() {
    return std::make_unique<HidapiBackend>();
}

// The default library of HidapiBackend, which names what is missing in the message.
const char* SystemHidLibraryName() {
    return HidapiBackend::kDefaultLibrary;
}

bool SystemIsWindows() {
    return false;
}

}  // namespace loader
