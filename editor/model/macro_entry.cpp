// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/macro_entry.h"

#include "editor/model/keypad_types.h"

namespace editor {

namespace {

// Writes the low eight bits as two lower-case hex digits: 0x4A gives "4a", and 300 (0x12C) gives
// "2c".
void AppendHexPair(std::string& codes, int byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    codes += kDigits[(byte >> 4) & 0x0F];
    codes += kDigits[byte & 0x0F];
}

// A plain byte equal to the prefix is written as the prefix twice. With prefix 01h or 02h that
// pair would read back as a delay or a beep, so there such a byte has no byte form.
bool IsEscapedPlain(int32_t entry, uint8_t prefix) {
    // A command entry (4000h or more) never equals an 8-bit prefix, so only plain bytes can match.
    return entry == prefix;
}

}  // namespace

// Ranges are checked from plain bytes up: a delay is 1000h to 10FFh, and a beep 2000h to 20FFh. A
// value with two class bits, such as 3000h, matches no range. Among commands, kLedOff (4008h)
// passes because bit 3 is set, while 4001h is refused.
bool IsStorableEntry(int32_t entry) {
    if (entry < 0) {
        return false;
    }
    if (entry <= 0xFF) {
        return true;
    }
    if (entry >= kDelayBit && entry <= kDelayBit + 0xFF) {
        return true;
    }
    if (entry >= kBeepBit && entry <= kBeepBit + 0xFF) {
        return true;
    }
    if (entry >= kCommandBit && entry <= kCommandBit + 0xFF) {
        int c = entry - kCommandBit;
        return c == kCodeAtSign || (c & 0x08) != 0;
    }
    return false;
}

bool IsStorableEntry(int32_t entry, uint8_t prefix) {
    // With prefix 01h, plain byte 1 is refused. With the default prefix 40h, plain 40h stays
    // storable and costs two bytes.
    if (IsEscapedPlain(entry, prefix) && (prefix == kCodeDelay || prefix == kCodeBeep)) {
        return false;
    }
    return IsStorableEntry(entry);
}

int EntrySize(int32_t entry, uint8_t prefix) {
    // The delay/beep test comes before the command test. For example, 4040h gives 2, MakeDelay(25)
    // = 1019h gives 3, plain 40h under prefix 40h gives 2, and "a" gives 1.
    if (IsDelayOrBeep(entry)) {
        return 3;
    }
    if (IsCommand(entry) || IsEscapedPlain(entry, prefix)) {
        return 2;
    }
    return 1;
}

bool FitsMacroBudget(int32_t usedBytes, int32_t entry, uint8_t prefix) {
    // A delay with 99 bytes used passes (99 + 1), although the macro then takes 102 bytes.
    const int share = IsDelayOrBeep(entry) || IsCommand(entry) ? 1 : EntrySize(entry, prefix);
    return usedBytes + share <= kMacroBudget;
}

void AppendEntryCodes(std::string& codes, int32_t entry, uint8_t prefix) {
    // Bits are tested in the same order as EntrySize. Under prefix 40h, MakeDelay(25) gives
    // "400119", kLedOn gives "4009" and plain 40h gives "4040".
    if ((entry & kDelayBit) != 0) {
        AppendHexPair(codes, prefix);
        AppendHexPair(codes, kCodeDelay);
        AppendHexPair(codes, entry - kDelayBit);
    } else if ((entry & kBeepBit) != 0) {
        AppendHexPair(codes, prefix);
        AppendHexPair(codes, kCodeBeep);
        AppendHexPair(codes, entry - kBeepBit);
    } else if (IsCommand(entry)) {
        AppendHexPair(codes, prefix);
        AppendHexPair(codes, entry - kCommandBit);
    } else if (IsEscapedPlain(entry, prefix)) {
        AppendHexPair(codes, prefix);
        AppendHexPair(codes, prefix);
    } else {
        AppendHexPair(codes, entry);
    }
}

}  // namespace editor
