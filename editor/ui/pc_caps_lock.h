// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace editor {

// Whether the PC's Caps Lock is on, where the platform tells it: on X11 from the keyboard's
// modifier state (libX11 is loaded when first asked, so nothing is linked for it). False
// where the platform gives no answer (Wayland, the offscreen platform).
bool PcCapsLockOn();

}  // namespace editor
