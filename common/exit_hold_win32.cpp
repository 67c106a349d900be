// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/exit_hold_win32.h"

#include <shared_mutex>

namespace common {

namespace {

std::shared_mutex& Holds() {
    static std::shared_mutex holds;
    return holds;
}

}  // namespace

ExitHold::ExitHold() {
    Holds().lock_shared();
}

ExitHold::~ExitHold() {
    Holds().unlock_shared();
}

void WaitForExitHolds() {
    Holds().lock();  // never released: the program ends
}

}  // namespace common
