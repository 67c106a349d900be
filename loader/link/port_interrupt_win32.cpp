// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <atomic>

#include "common/exit_hold_win32.h"
#include "loader/link/port_interrupt.h"

namespace loader {

namespace {

// How many ports are open: the system releases them itself when the program ends.
std::atomic<int> openPorts{0};

// Ctrl+C and Ctrl+Break stand for SIGINT (130), closing the console window, logging off and
// shutting down for SIGTERM (143). Windows runs this on a thread of its own: a save in
// progress finishes first, so that no temporary file stays behind.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (openPorts.load() > 0) {
        static constexpr char kLine[] = "\r\n...Transfer interrupted.\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
    }
    common::WaitForExitHolds();
    ExitProcess(interrupt ? 130 : 143);
}

}  // namespace

void RegisterOpenPort(int) {
    ++openPorts;
}

void UnregisterOpenPort(int) {
    --openPorts;
}

void InstallInterruptHandlers() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace loader
