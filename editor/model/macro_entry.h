// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// Encoding of one macro entry (a signed 32-bit value). The class is decided by the bits, in
// this order: delay (1000h + n), beep (2000h + n), command (4000h + c), plain byte 0 to 255,
// end (-1).
inline constexpr int32_t kEndOfMacro = -1;
inline constexpr int32_t kDelayBit = 0x1000;
inline constexpr int32_t kBeepBit = 0x2000;
inline constexpr int32_t kCommandBit = 0x4000;
inline constexpr int32_t kEscapedAtSign = 0x4040;  // "@" written with the command prefix
inline constexpr int32_t kLedOff = 0x4008;
inline constexpr int32_t kLedOn = 0x4009;
inline constexpr int32_t kLedFlash = 0x400A;

// Command bytes that follow the prefix in the device byte stream.
inline constexpr uint8_t kCodeDelay = 0x01;
inline constexpr uint8_t kCodeBeep = 0x02;
inline constexpr uint8_t kCodeAtSign = 0x40;

// Delay steps the editor offers (n x 4 ms).
inline constexpr int kMinDelaySteps = 1;
inline constexpr int kMaxDelaySteps = 125;

constexpr int32_t MakeDelay(int steps) {
    return kDelayBit + steps;
}
constexpr int32_t MakeBeep(int parameter) {
    return kBeepBit + parameter;
}

constexpr bool IsDelayOrBeep(int32_t entry) {
    return (entry & (kDelayBit | kBeepBit)) != 0;
}
constexpr bool IsCommand(int32_t entry) {
    return (entry & kCommandBit) != 0;
}

// Whether the entry has a device byte form: a plain byte 0 to 255, a delay or beep with a
// parameter 0 to 255, the escaped at-sign, or a command 4000h + c whose c has bit 3 set.
// Anything else (negative values, characters above 255, mixed bits) cannot be stored.
bool IsStorableEntry(int32_t entry);
// The same under a given prefix: with prefix 01h or 02h a plain byte equal to the prefix has
// no byte form either (its escape would read back as a delay or a beep).
bool IsStorableEntry(int32_t entry, uint8_t prefix);

// The entry's share of the 100-byte budget: its device bytes under the given prefix. A plain
// byte equal to the prefix takes two bytes, because it is written escaped (see AppendEntryCodes).
int EntrySize(int32_t entry, uint8_t prefix);

// The one budget rule of every reader of a macro (the definition file's, the text form's):
// an entry is taken when the macro's bytes so far (usedBytes, by EntrySize) and the entry's
// share on insert stay within the 100-byte budget. On insert a delay, a beep or a command
// counts one byte, as the definition file's reader has always counted them, so a stored
// macro may hold up to two bytes per such entry more than 100; every model a definition file
// gives can thus be written as text and read back.
bool FitsMacroBudget(int32_t usedBytes, int32_t entry, uint8_t prefix);

// Appends the entry's device bytes as lower-case hexadecimal pairs. A plain byte equal to the
// prefix is written as the prefix twice, so that a reader does not take it for the start of a
// command; with the default prefix that is exactly the escaped at-sign "4040".
void AppendEntryCodes(std::string& codes, int32_t entry, uint8_t prefix);

}  // namespace editor
