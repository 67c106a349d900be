// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include "common/ctrl_c.h"

namespace common {

namespace {

bool (*ctrlCHandler)() = nullptr;
struct sigaction previousAction {};
void (*terminationHandler)() = nullptr;
struct sigaction previousTermination {};

void OnTermination(int signal) {
    if (terminationHandler != nullptr) {
        terminationHandler();
    }
    sigaction(signal, &previousTermination, nullptr);
    raise(signal);
}

void OnCtrlC(int signal) {
    if (ctrlCHandler != nullptr && ctrlCHandler()) {
        return;
    }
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

void CatchTermination(void (*handler)()) {
    terminationHandler = handler;
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &previousTermination);
}

}  // namespace common
