// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/entry_display.h"

#include <gtest/gtest.h>

#include "editor/model/keypad_model.h"
#include "editor/model/macro_entry.h"

namespace editor {
namespace {

struct DisplayCase {
    int32_t entry;
    const char* text;
    const char* hex;
};

// Text view: control codes below 32 without a short name show a caret form plus their hex.
// Characters from 128 up come out as UTF-8 byte sequences, except codes with no glyph, which show
// as their hex. Delays and beeps show four times their stored count, so MakeDelay(50) reads "Dly
// 200". The hex view shows the raw entry value, such as 0x1032. An entry of -1 shows as a single
// space in both views.
TEST(EntryDisplay, TextAndHexViews) {
    const DisplayCase cases[] = {
        {64, "@", "0x40"},
        {kEscapedAtSign, "@@", "0x4040"},
        {13, "CR", "0x0D"},
        {32, "Space", "0x20"},
        {0, "^@  00h", "0x00"},
        {7, "Bel", "0x07"},
        {28, "^\\  1Ch", "0x1C"},
        {31, "^_  1Fh", "0x1F"},
        {127, "Del", "0x7F"},
        {10, "LF", "0x0A"},
        {255, "\xC3\xBF", "0xFF"},
        {233, "\xC3\xA9", "0xE9"},
        // No glyph of their own: shown by their code, so no two look alike.
        {128, "80h", "0x80"},
        {159, "9Fh", "0x9F"},
        {160, "A0h", "0xA0"},
        {173, "ADh", "0xAD"},
        {161, "\xC2\xA1", "0xA1"},
        {MakeDelay(1), "Dly 4", "0x1001"},
        {MakeDelay(50), "Dly 200", "0x1032"},
        {MakeDelay(125), "Dly 500", "0x107D"},
        {MakeBeep(5), "Beep20", "0x2005"},
        {kLedOff, "led off", "0x4008"},
        {kLedOn, "led on", "0x4009"},
        {kLedFlash, "led flash", "0x400A"},
        {0x400B, "Cmd 0Bh", "0x400B"},
        {-1, " ", " "},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(EntryDisplayText(c.entry, false), c.text) << c.entry;
        EXPECT_EQ(EntryDisplayText(c.entry, true), c.hex) << c.entry;
    }
}

TEST(EntryDisplay, ViewSwitchChangesOnlyTheTexts) {
    TKeypadClass model;
    int32_t position = 0;
    model.InsertByte(position, 'A');
    const std::string codes = model.MakeCodes();
    EXPECT_EQ(model.GetDisplayValue(0), "A");
    EXPECT_EQ(model.GetDisplayValue(1), " ");
    // Switching to the hex view changes only what GetDisplayValue returns. The codes from
    // MakeCodes stay the same.
    model.bViewInHex = true;
    EXPECT_EQ(model.GetDisplayValue(0), "0x41");
    // A position past the last entry shows a single space in either view.
    EXPECT_EQ(model.GetDisplayValue(99), " ");
    EXPECT_EQ(model.MakeCodes(), codes);
}

}  // namespace
}  // namespace editor
