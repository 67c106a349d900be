// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// Bits of the main window's modifier word (ModifierState).
inline constexpr int32_t kModLShiftButton = 0x01;
inline constexpr int32_t kModRShiftButton = 0x02;
inline constexpr int32_t kModLCtrlButton = 0x04;
inline constexpr int32_t kModRCtrlButton = 0x08;
inline constexpr int32_t kModPcShiftInGrid = 0x10;
inline constexpr int32_t kModCapsLockButton = 0x20;
inline constexpr int32_t kModShiftMask = 0x23;  // a Shift button, or the Caps Lock button
inline constexpr int32_t kModButtonMask = 0x0F;
inline constexpr int32_t kModCtrlMask = 0x0C;

// What InsertKey needs to know at the time of the call: the main window's modifier word and
// the live PC keyboard state, so the model asks neither a window nor the operating system.
struct TInsertKeyState {
    int32_t ModifierState = 0;
    bool PcShiftDown = false;   // the PC's Shift key is down
    bool PcCapsLockOn = false;  // Caps Lock toggled on while the Caps Lock key is not held
};

// Outcome of an insert.
enum class TInsertResult {
    kInserted,    // stored; position moved behind it
    kNoEntry,     // the key types nothing with these modifiers; nothing stored (not an error)
    kMacroFull,   // no room in the 100-byte budget ("Macro Full!")
    kNoByteForm,  // the value has no device byte form (negative, above 255, ...); not stored
};

// A character typed above 255 must not be passed to InsertKey: its code could read as a
// command (U+2005 has the beep bit). Refuse it with InsertRefusalMessage(NoByteForm, code).

// The message the editor shows for a refused insert ("Macro Full!" for a full macro); empty
// for Inserted and NoEntry.
std::string InsertRefusalMessage(TInsertResult result, int32_t value);

}  // namespace editor
