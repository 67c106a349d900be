// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include "common/ctrl_c.h"

namespace common {

namespace {

bool (*ctrlCHandler)() = nullptr;

// The console calls the handlers last installed first; FALSE hands the event on.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    if (ctrlCHandler != nullptr && ctrlCHandler()) {
        return TRUE;
    }
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    return FALSE;
}

}  // namespace

void CatchCtrlC(bool (*handler)()) {
    ctrlCHandler = handler;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace common
