// SPDX-License-Identifier: GPL-3.0-or-later
// What a key label says for a macro.
#include <gtest/gtest.h>

#include "editor/model/key_label_text.h"
#include "editor/model/macro_entry.h"

namespace editor {
namespace {

TEST(KeyLabelText, NameElseStartOfTextElseLevelKey) {
    struct Case {
        const char* what;
        std::initializer_list<int32_t> entries;
        std::string name;
        TKeyType type;
        size_t maxChars;
        std::string label;
    };
    // The length limit counts the ellipsis, so a limit of 8 keeps 7 letters plus the ellipsis.
    // Commands add nothing to the label, while the escaped at-sign shows as a single @.
    const Case cases[] = {
        {"the name wins", {'a', 'b'}, "Login", ktNormal, 24, "Login"},
        {"a long name is cut", {}, "Customer number", ktNormal, 8, "Custome\u2026"},
        {"the text, commands leave no trace",
         {'H', 'i', kDelayBit + 5, kLedOn, MakeBeep(2), kEscapedAtSign, '\r'},
         "",
         ktNormal,
         24,
         "Hi@\u23CE"},
        {"control codes, Tab, Esc and a Latin-1 letter",
         {1, '\t', 27, 0xE9},
         "",
         ktNormal,
         24,
         "^A\u21E5Esc\u00E9"},
        {"exactly the length is not cut", {'a', 'b', 'c'}, "", ktNormal, 3, "abc"},
        {"one more is", {'a', 'b', 'c', 'd'}, "", ktNormal, 3, "ab\u2026"},
        {"a level key without a name", {}, "", ktShift, 24, "Shift"},
        {"a toggle key", {}, "", ktToggle, 24, "Toggle"},
        {"nothing", {}, "", ktNormal, 24, ""},
    };
    for (const Case& c : cases) {
        TKeypadClass model;
        // Entries and the name go to level 1 of key 7. Level 0 of the same key is then checked to
        // see what carries over.
        model.SetKey(7);
        model.SetLevel(1);
        model.SetKeytype(c.type);
        int32_t position = 0;
        for (int32_t e : c.entries) {
            model.InsertByte(position, e);
        }
        model.SetMacroName(c.name);
        EXPECT_EQ(KeyLabelText(model, 7, 1, c.maxChars), c.label) << c.what;
        // A normal key's label belongs to its own level alone, so level 0 reads empty. Shift and
        // toggle keys show their type name on both levels.
        EXPECT_EQ(KeyLabelText(model, 7, 0, c.maxChars), c.type == ktNormal ? "" : c.label)
            << c.what << " (the other level)";
    }
}

}  // namespace
}  // namespace editor
