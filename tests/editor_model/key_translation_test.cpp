// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/key_translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace editor {
namespace {

// Rows whose names are single characters must type exactly those characters; this catches a
// slip in either column of the 111 rows.
TEST(KeyTranslation, CharacterRowsTypeTheirNames) {
    // Counts every single-character name across both columns. That checks the table has exactly as
    // many character rows as expected, not just that the ones found are right.
    int characterRows = 0;
    for (int code = 0; code < kKeyCodeCount; ++code) {
        const TRecXlate& row = KeyTranslationTable()[code];
        for (int shifted = 0; shifted < 2; ++shifted) {
            const std::string name = row.Display[shifted];
            if (name.size() == 1) {
                ++characterRows;
                // The name's character is compared as unsigned char, so a byte above 127 is not
                // read as a negative code.
                EXPECT_EQ(KeyAsciiCode(code, shifted == 1), static_cast<unsigned char>(name[0]))
                    << "key code " << code;
            }
        }
    }
    // 47 single-character names in each of the two columns.
    EXPECT_EQ(characterRows, 2 * 47);
}

TEST(KeyTranslation, NamedRows) {
    struct Row {
        int code;
        int plain;
        int shifted;
        const char* name;
        const char* shiftedName;
    };
    // A code of -1 marks a key that types no character, such as a function key or a modifier.
    const Row rows[] = {
        {0, 0, 0, "", ""},
        {1, 27, 27, "Esc", "Esc"},
        {28, 13, 13, "Enter", "Enter"},
        {29, -1, -1, "LCtrlD", "LCtrlD"},
        {55, 42, 42, "* (kp)", "* (kp)"},
        {68, -1, -1, "F10", "F10"},
        {83, 46, 46, ". (kp)", ". (kp)"},
        {86, 13, 13, "Entr(kp)", "Entr(kp)"},
        {88, 47, 47, "/ (kp)", "/ (kp)"},
        {89, -1, -1, "PrintScr", "Shft-Prs"},
        {100, 127, 127, "Del", "Del"},
        {110, -1, -1, "RAltU", "RAltU"},
    };
    for (const Row& r : rows) {
        const TRecXlate& row = KeyTranslationTable()[r.code];
        EXPECT_EQ(KeyAsciiCode(r.code, false), r.plain) << r.code;
        EXPECT_EQ(KeyAsciiCode(r.code, true), r.shifted) << r.code;
        EXPECT_STREQ(row.Display[0], r.name) << r.code;
        EXPECT_STREQ(row.Display[1], r.shiftedName) << r.code;
    }
    // Codes outside the table, above or below, give -1 instead of reading past it.
    EXPECT_EQ(KeyAsciiCode(111, false), -1);
    EXPECT_EQ(KeyAsciiCode(-1, false), -1);
}

}  // namespace
}  // namespace editor
