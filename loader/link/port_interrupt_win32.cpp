// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>

#include "common/exit_hold_win32.h"
#include "common/windows_text_win32.h"
#include "loader/link/port_interrupt.h"

namespace loader {

namespace {

// How many ports are open: the system releases them itself when the program ends.
std::atomic<int> openPorts{0};

// The text an interrupt appends, and where. The handler runs on a thread of its own, so it may
// take the lock and write as any code does.
std::mutex appendLock;
std::wstring appendPath;
std::string appendText;

void AppendOnInterrupt() {
    const std::lock_guard<std::mutex> lock(appendLock);
    if (appendPath.empty()) {
        return;
    }
    const HANDLE file = CreateFileW(appendPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, appendText.data(), static_cast<DWORD>(appendText.size()), &written,
                  nullptr);
        CloseHandle(file);
    }
}

// Ctrl+C and Ctrl+Break stand for SIGINT (130), closing the console window, logging off and
// shutting down for SIGTERM (143). Windows runs this on a thread of its own: a save in
// progress finishes first, so that no temporary file stays behind.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    AppendOnInterrupt();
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

void SetInterruptAppend(const std::string& path, const std::string& text) {
    const std::lock_guard<std::mutex> lock(appendLock);
    appendPath = common::Widen(path);
    appendText = text;
}

void ClearInterruptAppend() {
    const std::lock_guard<std::mutex> lock(appendLock);
    appendPath.clear();
    appendText.clear();
}

void InstallInterruptHandlers() {
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace loader
