// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/files/definition_file.h"
#include "editor/model/macro_entry.h"
#include "tests/support/model/macro_entries.h"

namespace editor {
namespace {

using test::Entries;

struct CodesCase {
    const char* text;
    std::vector<int32_t> entries;
    bool sound;
};

TEST(ParseMacroCodes, ReadsEveryEntryForm) {
    const std::vector<CodesCase> cases = {
        {"", {}, true},
        {"41 42", {'A', 'B'}, true},
        {"41400132400940 40", {'A', MakeDelay(50), kLedOn, kEscapedAtSign}, true},
        {"4140", {'A', 64}, true},  // a prefix as the last byte is the character
        {"4007", {}, true},         // an unknown command is dropped with its byte
        {"4008", {kLedOff}, true},
        {"40020541", {MakeBeep(5), 'A'}, true},
        {"400b", {0x400B}, true},
        {"4A4b", {'J', 'K'}, true},  // upper-case digits are harmless
        // Text the writer never produces: keep what is sound, invent nothing.
        {"414", {'A'}, false},
        {"41zz42", {'A'}, false},
        {"41-1", {'A'}, false},
        {"4001", {}, false},       // delay without its parameter
        {"414002", {'A'}, false},  // beep without its parameter
        {"40", {64}, true},
    };
    for (const CodesCase& c : cases) {
        TKeypadClass model;
        EXPECT_EQ(ParseMacroCodes(model, c.text), c.sound) << c.text;
        EXPECT_EQ(Entries(model), c.entries) << c.text;
    }
}

TEST(ParseMacroCodes, UsesThePrefixInForce) {
    TKeypadClass model;
    model.SetCmdPrefix(0x7E);
    EXPECT_TRUE(ParseMacroCodes(model, "407e09417e7e7e"));
    EXPECT_EQ(Entries(model), (std::vector<int32_t>{64, kLedOn, 'A', 0x7E, 0x7E}));
}

TEST(ParseMacroCodes, DropsWhatDoesNotFit) {
    TKeypadClass model;
    std::string text;
    for (int i = 0; i < 105; ++i) {
        text += "41";
    }
    EXPECT_TRUE(ParseMacroCodes(model, text));
    EXPECT_EQ(model.NumOfElements(), 100);
    EXPECT_EQ(model.CodeCount(), 100);
}

// Whatever the editor makes reads back as the same entries (a character equal to the prefix
// reads back as the escaped at-sign, which the keypad sends the same way).
TEST(ParseMacroCodes, ReadsBackWhatMakeCodesWrites) {
    for (uint8_t prefix : {uint8_t{0x40}, uint8_t{0x7E}, uint8_t{0x09}}) {
        TKeypadClass written;
        written.SetCmdPrefix(prefix);
        int32_t position = 0;
        for (int32_t entry : {int32_t{'a'}, MakeDelay(125), MakeBeep(0), kLedFlash, kEscapedAtSign,
                              int32_t{0}, int32_t{255}, int32_t{prefix}}) {
            ASSERT_TRUE(written.InsertByte(position, entry));
        }
        TKeypadClass read;
        read.SetCmdPrefix(prefix);
        EXPECT_TRUE(ParseMacroCodes(read, written.MakeCodes()));
        std::vector<int32_t> expected = Entries(written);
        if (prefix == 0x40) {
            expected.back() = kEscapedAtSign;
        }
        EXPECT_EQ(Entries(read), expected) << int{prefix};
        EXPECT_EQ(read.MakeCodes(), written.MakeCodes()) << int{prefix};
    }
}

}  // namespace
}  // namespace editor
