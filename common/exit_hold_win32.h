// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace common {

// Windows runs a console's Ctrl+C handler on a thread of its own, beside the work: a save
// holds the program's end off while its temporary file exists, and the handler waits for it
// before ending the program, so no temporary file is left behind.
class ExitHold {
public:
    ExitHold();
    ~ExitHold();
    ExitHold(const ExitHold&) = delete;
    ExitHold& operator=(const ExitHold&) = delete;
};

// Waits until no ExitHold is held, and keeps new ones waiting from then on (the program ends).
void WaitForExitHolds();

}  // namespace common
