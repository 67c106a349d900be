// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/keypad_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/model/macro_entry.h"
#include "tests/support/model/macro_entries.h"

namespace editor {
namespace {

using test::Entries;

// Fills the current macro with n plain bytes.
void FillBytes(TKeypadClass& model, int n) {
    // position restarts at 0 and is advanced by each insert. Every entry is 'x', so the order does
    // not matter.
    int32_t position = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(model.InsertByte(position, 'x'));
    }
}

TEST(KeypadModel, NewAndResetModelsAreEmptyWithDefaults) {
    TKeypadClass model;
    int32_t position = 0;
    model.SetKey(5);
    model.SetLevel(1);
    model.InsertByte(position, 'a');
    model.SetKeytype(ktToggle);
    model.SetCanAutoRepeat(true);
    model.SetMacroName("x");
    model.SetCmdPrefix(0x7E);
    model.bViewInHex = true;
    // Initialize clears every key and level and restores the device defaults, but leaves the
    // hex-view flag alone.
    model.Initialize();

    EXPECT_TRUE(model.bViewInHex) << "the view survives a reset";
    EXPECT_EQ(model.Key(), 0);
    EXPECT_EQ(model.Level(), 0);
    // The reset must reach all keys and both levels, not only the key and level that were edited.
    for (int key = 0; key < kKeyCount; ++key) {
        model.SetKey(static_cast<uint8_t>(key));
        EXPECT_EQ(model.Keytype(), ktNormal);
        for (int level = 0; level < kLevelCount; ++level) {
            model.SetLevel(static_cast<uint8_t>(level));
            EXPECT_EQ(model.NumOfElements(), 0);
            EXPECT_EQ(model.CodeCount(), 0);
            EXPECT_EQ(model.MakeCodes(), "");
            EXPECT_EQ(model.ReadLastKey(), 0);
            EXPECT_FALSE(model.CanAutoRepeat());
            EXPECT_EQ(model.GetMacroName(), "");
        }
    }
    EXPECT_EQ(model.KeyRollOver(), 2);
    EXPECT_EQ(model.CharacterPacing(), 2);
    EXPECT_EQ(model.LEDBehavior(), ledNone);
    EXPECT_EQ(model.DownloadDelay(), 10);
    EXPECT_EQ(model.BaudRate(), 3);
    EXPECT_EQ(model.WordFormat(), 8);
    // 64 is the '@' prefix. It shows up as the 40 that starts each command in the MakeCodes
    // strings below.
    EXPECT_EQ(model.CmdPrefix(), 64);
    EXPECT_EQ(model.OpMode(), 0);
    EXPECT_EQ(model.CdcSerialNo(), 1);
}

// Keys run 0 to 23 and levels 0 to 1. Key 24 and level 2 are ignored, so the previous values stay.
TEST(KeypadModel, CursorIgnoresValuesOutOfRange) {
    TKeypadClass model;
    model.SetKey(23);
    model.SetLevel(1);
    model.SetKey(24);
    model.SetLevel(2);
    EXPECT_EQ(model.Key(), 23);
    EXPECT_EQ(model.Level(), 1);
}

TEST(KeypadModel, InsertPlacesEntriesAndMovesThePosition) {
    TKeypadClass model;
    // A position past the end is clamped to an append and then advanced to 1.
    int32_t position = 50;  // past the end: appends
    EXPECT_TRUE(model.InsertByte(position, 'a'));
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(model.InsertByte(position, 'c'));
    // Inserting at index 1 shifts 'c' to index 2 and leaves position just after 'b'.
    position = 1;
    EXPECT_TRUE(model.InsertByte(position, 'b'));
    EXPECT_EQ(position, 2);
    EXPECT_EQ(Entries(model), (std::vector<int32_t>{'a', 'b', 'c'}));
    EXPECT_EQ(model.ReadLastKey(), 'c');

    // RemoveKey takes an entry index. Index 3 is past the three entries and fails; index 0 removes
    // 'a'.
    EXPECT_FALSE(model.RemoveKey(3));
    EXPECT_TRUE(model.RemoveKey(0));
    EXPECT_EQ(Entries(model), (std::vector<int32_t>{'b', 'c'}));
    // After the removal the end marker moves down into slot 2.
    EXPECT_EQ(model.MacroAt(0, 0).Values[2], kEndOfMacro);

    // Other keys and levels are untouched.
    model.SetLevel(1);
    EXPECT_EQ(model.NumOfElements(), 0);
}

TEST(KeypadModel, BudgetCountsDeviceBytes) {
    TKeypadClass model;
    int32_t position = 0;
    model.InsertByte(position, 'a');
    model.InsertKey(position, kLedOn);
    // CodeCount counts device bytes, not entries: 'a' is one byte (61) and LED on is two (40 09),
    // giving 3.
    EXPECT_EQ(model.CodeCount(), 3);
    EXPECT_EQ(model.MakeCodes(), "614009");

    TKeypadClass full;
    FillBytes(full, 98);
    position = 98;
    // 98 + 3 for the delay = 101, over 100, so the delay is refused.
    EXPECT_EQ(full.TryInsertKey(position, MakeDelay(1)), TInsertResult::kMacroFull);
    // Key code 30 translates to 'a' (see the InsertKey table below), which brings the count to 99.
    EXPECT_TRUE(full.InsertKey(position, 30));  // "a", one byte
    EXPECT_EQ(full.CodeCount(), 99);
    // 99 + 2 for the LED command = 101, refused. PercentUsed reports 99 of 100.
    EXPECT_EQ(full.TryInsertKey(position, kLedOn), TInsertResult::kMacroFull);
    EXPECT_EQ(full.PercentUsed(), 99);
    // The byte insert counts one byte whatever the entry, as files are read.
    EXPECT_TRUE(full.InsertByte(position, MakeDelay(1)));
    EXPECT_EQ(full.CodeCount(), 102);
    EXPECT_FALSE(full.InsertByte(position, 'a'));
    // Key 59 (F1) would store nothing, yet InsertKey still reports failure once the macro is full.
    EXPECT_FALSE(full.InsertKey(position, 59)) << "a full macro is full even for a silent key";
    // 98 'x', the 'a' and the delay make 100 entries.
    EXPECT_EQ(full.NumOfElements(), 100);
}

TEST(KeypadModel, MakeCodesWritesEveryEntryClass) {
    TKeypadClass model;
    int32_t position = 0;
    for (int32_t entry : {int32_t{'A'}, MakeDelay(50), kLedOn, kEscapedAtSign}) {
        ASSERT_TRUE(model.InsertByte(position, entry));
    }
    // Traced: 41 is 'A'; delay 50 is 40 01 32 (0x32 = 50); LED on is 40 09; the escaped at-sign is
    // 40 40.
    EXPECT_EQ(model.MakeCodes(), "4140013240094040");
    model.InsertByte(position, MakeBeep(5));
    model.InsertByte(position, 0x0A);
    EXPECT_EQ(model.MakeCodes(), "41400132400940404002050a");
    // A beep adds 40 02 05 and 0x0A adds 0a, so the bytes total 1 + 3 + 2 + 2 + 3 + 1 = 12.
    EXPECT_EQ(model.CodeCount(), 1 + 3 + 2 + 2 + 3 + 1);

    model.SetCmdPrefix(0x7E);  // commands follow the prefix in force
    // Each command's leading 40 becomes 7e, while plain characters keep their bytes.
    EXPECT_EQ(model.MakeCodes(), "417e01327e097e407e02050a");
}

struct KeyCase {
    const char* what;
    int32_t value;
    TInsertKeyState state;
    std::vector<int32_t> stored;  // empty: nothing stored (still a success)
};

// Each case pairs a key code (or a non-key entry such as a delay) with a modifier state. An empty
// stored list still counts as success, and position advances only by the number of entries stored.
TEST(KeypadModel, InsertKeyTranslatesKeyCodes) {
    const TInsertKeyState none;
    const TInsertKeyState lShift{kModLShiftButton, false, false};
    const TInsertKeyState capsButton{kModCapsLockButton, false, false};
    const TInsertKeyState lCtrl{kModLCtrlButton, false, false};
    const TInsertKeyState rCtrl{kModRCtrlButton, false, false};
    const TInsertKeyState pcCaps{0, false, true};
    const TInsertKeyState pcShift{kModLShiftButton | kModPcShiftInGrid, true, false};
    const std::vector<KeyCase> cases = {
        {"a", 30, none, {97}},
        {"A with Shift", 30, lShift, {65}},
        {"A with the PC's Shift", 30, pcShift, {65}},
        {"A with the Caps Lock button", 30, capsButton, {65}},
        {"F1 types nothing", 59, none, {}},
        {"@ with Shift button", 3, lShift, {kEscapedAtSign}},
        {"@ with Caps Lock button", 3, capsButton, {kEscapedAtSign}},
        {"@ with the PC's Caps Lock", 3, pcCaps, {64}},
        {"! with the PC's Caps Lock", 2, pcCaps, {33}},
        {"Ctrl+a", 30, lCtrl, {1}},
        {"Ctrl+Enter", 28, rCtrl, {10}},
        {"Ctrl+1 types nothing", 2, lCtrl, {}},
        {"Ctrl+2", 3, lCtrl, {0}},
        {"Ctrl+[", 26, lCtrl, {27}},
        {"Ctrl+backslash", 43, lCtrl, {28}},
        {"Ctrl+F1 types nothing", 59, lCtrl, {}},
        {"keypad * has no shifted other", 55, lShift, {42}},
        {"Del", 100, none, {127}},
        {"character above the table", 233, none, {233}},
        {"character above the table with Ctrl", 233, lCtrl, {}},
        {"delay", MakeDelay(50), lShift, {MakeDelay(50)}},
        {"LED flash", kLedFlash, none, {kLedFlash}},
    };
    // A fresh model per case keeps entries from earlier cases out of the comparison.
    for (const KeyCase& c : cases) {
        TKeypadClass model;
        int32_t position = 0;
        EXPECT_TRUE(model.InsertKey(position, c.value, c.state)) << c.what;
        EXPECT_EQ(Entries(model), c.stored) << c.what;
        EXPECT_EQ(position, static_cast<int32_t>(c.stored.size())) << c.what;
    }
}

// Negative numbers, numbers above 255 and numbers outside the known entry forms are refused by
// both Try methods and by InsertByte. The model and position stay as they were.
TEST(KeypadModel, ValuesWithoutByteFormAreRefused) {
    for (int32_t value : {-1, -5, 256, 0x0FFF, 0x1100, 0x3000, 0x4001, 0x10000, 0x20AC + 0x100}) {
        TKeypadClass model;
        int32_t position = 0;
        EXPECT_EQ(model.TryInsertByte(position, value), TInsertResult::kNoByteForm) << value;
        EXPECT_EQ(model.TryInsertKey(position, value), TInsertResult::kNoByteForm) << value;
        EXPECT_FALSE(model.InsertByte(position, value)) << value;
        EXPECT_EQ(model.NumOfElements(), 0) << value;
        EXPECT_EQ(position, 0) << value;
    }
    // A full macro gets a fixed message. A value with no byte form is named in the message, and a
    // negative one is described as negative. kNoEntry gets no message.
    EXPECT_EQ(InsertRefusalMessage(TInsertResult::kMacroFull, 'a'), "Macro Full!");
    EXPECT_NE(InsertRefusalMessage(TInsertResult::kNoByteForm, -5).find("Negative"),
              std::string::npos);
    EXPECT_NE(InsertRefusalMessage(TInsertResult::kNoByteForm, 300).find("300"), std::string::npos);
    EXPECT_EQ(InsertRefusalMessage(TInsertResult::kNoEntry, 59), "");
}

// A character equal to the command prefix is written as the prefix twice (with the default
// prefix the escaped at-sign), so a reader cannot take it for the start of a command.
TEST(KeypadModel, CharacterEqualToPrefixIsWrittenEscaped) {
    // 64 equals the default prefix, so it is written 40 40 and counted as two bytes. A following
    // 'A' adds one byte, giving 3.
    TKeypadClass model;
    int32_t position = 0;
    ASSERT_TRUE(model.InsertByte(position, 64));
    ASSERT_TRUE(model.InsertByte(position, 'A'));
    EXPECT_EQ(model.MakeCodes(), "404041");
    EXPECT_EQ(model.CodeCount(), 3);
    EXPECT_EQ(model.GetDisplayValue(0), "@") << "the entry itself stays a plain character";

    // Under prefix 7E, 64 is an ordinary byte again (40 41), while 0x7E is now the one written
    // doubled.
    model.SetCmdPrefix(0x7E);
    EXPECT_EQ(model.MakeCodes(), "4041");
    EXPECT_EQ(model.CodeCount(), 2);
    ASSERT_TRUE(model.InsertByte(position, 0x7E));
    EXPECT_EQ(model.MakeCodes(), "40417e7e");

    // Counted at its escaped size: with 99 bytes in use it does not fit.
    TKeypadClass full;
    // 99 + 2 for the escaped character = 101, over the limit.
    FillBytes(full, 99);
    position = 99;
    EXPECT_EQ(full.TryInsertByte(position, 64), TInsertResult::kMacroFull);
    // Key 3 with the caps flag yields '@' (see the key table), so it is counted at two bytes too.
    EXPECT_EQ(full.TryInsertKey(position, 3, {0, false, true}), TInsertResult::kMacroFull);

    // With prefix 01h or 02h the doubled prefix would read back as a delay or a beep.
    TKeypadClass odd;
    // With prefix 01 a doubled 01 would look like the start of a delay, so 0x01 is refused. 64 is
    // no longer the prefix and fits as one byte.
    odd.SetCmdPrefix(0x01);
    position = 0;
    EXPECT_EQ(odd.TryInsertByte(position, 0x01), TInsertResult::kNoByteForm);
    EXPECT_EQ(odd.TryInsertByte(position, 64), TInsertResult::kInserted);
}

TEST(KeypadModel, LevelSwitchSlotsKeepFirstAndLastFurtherKey) {
    TKeypadClass model;
    for (int key : {3, 7, 9}) {
        model.SetKey(static_cast<uint8_t>(key));
        model.SetKeytype(ktToggle);
    }
    // Toggle keys 3, 7 and 9 fill the first slot with the first one (3) and the second with the
    // last one (9). 7 gets no slot, and the shift slots stay empty.
    model.ComputeLevelSwitchSlots();
    EXPECT_EQ(model.ToggleKey1, 3);
    EXPECT_EQ(model.ToggleKey2, 9);
    EXPECT_EQ(model.ShiftKey1, kNoLevelSwitchKey);
    EXPECT_EQ(model.ShiftKey2, kNoLevelSwitchKey);

    model.SetKey(12);
    model.SetKeytype(ktShift);
    // A single shift key fills only the first shift slot.
    model.ComputeLevelSwitchSlots();
    EXPECT_EQ(model.ShiftKey1, 12);
    EXPECT_EQ(model.ShiftKey2, kNoLevelSwitchKey);
}

// The insert is made with Shift held, yet no modifier set is kept with the entry.
TEST(KeypadModel, ModifierSetIsAlwaysEmpty) {
    TKeypadClass model;
    int32_t position = 0;
    model.InsertKey(position, 30, {kModLShiftButton, false, false});
    EXPECT_EQ(model.GetModifierSet(0), 0);
}

}  // namespace
}  // namespace editor
