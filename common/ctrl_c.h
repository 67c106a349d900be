// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace common {

// Ctrl+C goes to handler before the handlers installed earlier (those release the ports and
// end the program). handler returns true when it has dealt with the press, false to hand it
// on to the earlier ones. On POSIX it runs as a signal handler (SIGINT): async-signal-safe
// calls only; on Windows on a thread of the console's.
void CatchCtrlC(bool (*handler)());

}  // namespace common
