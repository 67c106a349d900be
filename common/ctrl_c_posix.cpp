// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include "common/ctrl_c.h"

namespace common {

namespace {

bool (*ctrlCHandler)() = nullptr;
// Filled by CatchCtrlC with the action in place before it, for OnCtrlC to hand presses on to.
struct sigaction previousAction {};

void OnCtrlC(int signal) {
    if (ctrlCHandler != nullptr && ctrlCHandler()) {
        return;
    }
    // Puts the earlier action back and raises SIGINT again, so that action (or the default)
    // handles this press.
    sigaction(signal, &previousAction, nullptr);
    raise(signal);
}

}  // namespace

void CatchCtrlC(bool (*handler)()) {
    ctrlCHandler = handler;
    struct sigaction action {};
    action.sa_handler = OnCtrlC;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousAction);
}

}  // namespace common
