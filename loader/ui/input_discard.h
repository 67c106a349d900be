// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace loader {

// Drops the mouse and keyboard input that queued up while device work blocked the thread,
// and delivers everything else. Without it, a click made on a disabled-looking button during
// a transfer would run its command once the transfer ends. Timers wait meanwhile, so no
// command starts from here.
void DiscardQueuedInput();

}  // namespace loader
