// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "common/windows_text_win32.h"
#include "loader/link/port_watch.h"
#include "loader/link/serial_port_win32.h"

namespace loader {

namespace {

// A COM port cannot be held open beside the loader (Windows opens it for one program only),
// so it is asked each time: a name that no longer opens as a device has gone. A port that
// another program holds is still there.
bool PortMissing(const std::string& path) {
    HANDLE h = CreateFileW(common::Widen(Win32SerialPort::DeviceName(path)).c_str(),
                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_DEV_NOT_EXIST || error == ERROR_NOT_READY;
}

}  // namespace

void PortWatch::Stop() {
    gone_ = false;
}

void PortWatch::Start(const std::string& path) {
    Stop();
    path_ = path;
    gone_ = PortMissing(path_);
}

bool PortWatch::Gone() {
    if (!gone_) {
        gone_ = PortMissing(path_);
    }
    return gone_;
}

}  // namespace loader
