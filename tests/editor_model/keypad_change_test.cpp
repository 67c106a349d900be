// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/keypad_change.h"

#include <gtest/gtest.h>

#include "editor/model/macro_entry.h"
#include "tests/support/model/macro_entries.h"

namespace editor {
namespace {

using test::Entries;

// Appends each character of text to the end of the current macro. position starts at the element
// count and InsertByte advances it, so the characters land in order. ASSERT_TRUE in a void helper
// returns only from the helper, so a failed insert stops the typing but not the calling test.
void Type(TKeypadClass& model, const std::string& text) {
    int32_t position = model.NumOfElements();
    for (char c : text) {
        ASSERT_TRUE(model.InsertByte(position, c));
    }
}

TEST(KeypadChange, UndoAndRedoPutBackOnlyWhatChanged) {
    TKeypadClass model;
    model.SetKey(3);
    Type(model, "ab");
    // The snapshot already holds key 3's "ab", so that key does not differ between before and the
    // model later on.
    const TKeypadContent before = model.Content();

    model.SetKey(7);
    model.SetLevel(1);
    Type(model, "xyz");
    model.SetMacroName("Login");
    model.SetKeytype(ktToggle);
    model.SetCharacterPacing(40);
    const TKeypadContent after = model.Content();
    // Between compares the snapshot with the model's live content. Key 7 (level 1 text, name and
    // type) and the pacing property differ, so Keys() lists 7 alone; properties are tracked but
    // not counted as keys.
    const TKeypadChange change = TKeypadChange::Between(before, model);
    EXPECT_EQ(change.Keys(), std::vector<int>{7});

    // Edits made after the change (on another key) survive undoing it.
    model.SetKey(3);
    // Key 3 gets a 'c' after the change was taken. Undo must leave it in place, which shows that
    // Undo restores only the keys and properties the change recorded, not the whole snapshot.
    model.SetLevel(0);
    Type(model, "c");
    change.Undo(model);
    // Pacing returns to 2, the default value, because the before snapshot was taken ahead of
    // SetCharacterPacing(40).
    EXPECT_EQ(model.CharacterPacing(), 2);
    EXPECT_EQ(model.KeyTypeAt(7), ktNormal);
    EXPECT_TRUE(Entries(model, 7, 1).empty());
    EXPECT_EQ(Entries(model, 3, 0), (std::vector<int32_t>{'a', 'b', 'c'}));
    EXPECT_EQ(model.Key(), 3) << "the cursor is not part of a change";

    // Only key 7 and the properties are compared with after; key 3 now holds a 'c' that after
    // never had.
    change.Redo(model);
    EXPECT_EQ(model.KeyData(7), after.keys[7]);
    EXPECT_EQ(model.Properties(), after.properties);
}

// Absorb merges a later step into an earlier one, so one Undo covers every step in the run.
TEST(KeypadChange, AbsorbingFoldsARunIntoOneStep) {
    TKeypadClass model;
    const TKeypadContent start = model.Content();
    Type(model, "a");
    TKeypadChange run = TKeypadChange::Between(start, model);
    TKeypadContent mark = model.Content();
    model.SetKey(1);
    Type(model, "b");
    // Moving the cursor back is not content, so it adds nothing to the step.
    model.SetKey(0);
    // The second step touches key 1 only. After absorbing it, the run spans keys 0 and 1 and
    // undoes to start in one call.
    run.Absorb(TKeypadChange::Between(mark, model));
    EXPECT_EQ(run.Keys(), (std::vector<int>{0, 1}));
    run.Undo(model);
    EXPECT_EQ(model.Content(), start);
    run.Redo(model);

    // A later change that puts everything back leaves nothing to undo.
    mark = model.Content();
    // Putting everything back to start cancels the first steps, so the combined change ends with
    // no net difference.
    model.SetContent(start);
    run.Absorb(TKeypadChange::Between(mark, model));
    EXPECT_TRUE(run.IsEmpty());

    // The model now equals start, so props begins with no difference. Absorbing an edit that
    // touches only a property makes it non-empty while Keys() stays empty.
    TKeypadChange props = TKeypadChange::Between(start, model);
    mark = model.Content();
    model.SetDownloadDelay(50);
    props.Absorb(TKeypadChange::Between(mark, model));
    EXPECT_FALSE(props.IsEmpty());
    EXPECT_TRUE(props.Keys().empty());
}

// The cases put the limit at 100 device bytes. 94 + 'a' (1) + delay (3) + LED on (2) = 100 is
// accepted, while 97 + 1 + 1 + 2 = 101 is refused. An empty list succeeds even with 100 bytes
// already used.
TEST(KeypadModel, InsertingEntriesIsAllOrNothing) {
    const struct {
        const char* name;
        int usedBytes;
        std::vector<int32_t> entries;
        TInsertResult result;
        int32_t refused;
    } cases[] = {
        {"fills the budget exactly", 94, {'a', MakeDelay(10), kLedOn}, TInsertResult::kInserted, 0},
        // InsertByte would count the delay as one byte; a paste counts its three.
        {"a delay counts three bytes", 98, {MakeDelay(10)}, TInsertResult::kMacroFull, 0},
        {"one byte too many", 97, {'a', 'b', kLedOn}, TInsertResult::kMacroFull, 0},
        // The prefix as a character is written escaped: two bytes.
        {"the prefix character counts two", 99, {'@'}, TInsertResult::kMacroFull, 0},
        {"a value without byte form", 0, {'a', 300, 'b'}, TInsertResult::kNoByteForm, 300},
        {"nothing to insert", 100, {}, TInsertResult::kInserted, 0},
    };
    for (const auto& c : cases) {
        TKeypadClass model;
        Type(model, std::string(c.usedBytes, 'x'));
        const auto before = Entries(model);
        int32_t position = 2;
        int32_t refused = 0;
        // refused receives the first value that has no byte form (300 here) and stays 0 otherwise.
        EXPECT_EQ(model.TryInsertEntries(position, c.entries, &refused), c.result) << c.name;
        EXPECT_EQ(refused, c.refused) << c.name;
        // On success the position moves past every inserted entry. On any refusal neither the
        // entries nor the position change, so the 'a' ahead of 300 is not inserted either.
        if (c.result == TInsertResult::kInserted) {
            EXPECT_EQ(position, 2 + static_cast<int>(c.entries.size())) << c.name;
            EXPECT_EQ(model.NumOfElements(), before.size() + c.entries.size()) << c.name;
        } else {
            EXPECT_EQ(Entries(model), before) << c.name;
            EXPECT_EQ(position, 2) << c.name;
        }
    }
}

TEST(KeypadModel, WholeKeysMoveWithTheirLevelsNamesAndTypes) {
    TKeypadClass model;
    model.SetKey(2);
    model.SetLevel(1);
    Type(model, "ab");
    model.SetMacroName("two");
    model.SetCanAutoRepeat(true);
    model.SetKeytype(ktShift);
    // Copies the current level's macro to the other level, so level 0 becomes equal to level 1.
    model.CopyLevelToOther();
    EXPECT_EQ(model.MacroAt(2, 0), model.MacroAt(2, 1));

    const TKeyDataRec key2 = model.KeyData(2);
    // Swapping with the empty key 9 leaves key 2 default. The cursor stays on key 2, so Keytype
    // now reads that empty key.
    model.SwapKeys(2, 9);
    EXPECT_EQ(model.KeyData(9), key2);
    EXPECT_EQ(model.KeyData(2), TKeyDataRec());
    EXPECT_EQ(model.Keytype(), ktNormal) << "the cursor stays on key 2";

    // Forty delays at three bytes each come to 120 bytes, far over the limit. CheckMacro judges a
    // standalone macro without touching the model.
    TMacroData tooLong = model.MacroAt(9, 0);
    for (int i = 0; i < 40; ++i) {
        tooLong.Values[i] = MakeDelay(1);
    }
    EXPECT_EQ(model.CheckMacro(model.MacroAt(9, 0)), TInsertResult::kInserted);
    EXPECT_EQ(model.CheckMacro(tooLong), TInsertResult::kMacroFull);
}

}  // namespace
}  // namespace editor
