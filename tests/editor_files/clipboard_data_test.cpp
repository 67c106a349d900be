// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/clipboard_data.h"

#include <gtest/gtest.h>

#include "editor/model/macro_entry.h"

namespace editor {
namespace {

// Copies entries into the front of the fixed-size Values array. Later slots keep whatever a
// default TMacroData holds, so a short list leaves the rest of the macro untouched.
TMacroData Macro(std::vector<int32_t> entries, std::string name = {}, bool autoRepeat = false) {
    TMacroData m;
    std::copy(entries.begin(), entries.end(), m.Values.begin());
    m.Name = std::move(name);
    m.AutoRepeat = autoRepeat;
    return m;
}

// Fills both levels so that a round trip covers every part of a key. Level 1 has a character, a
// delay, an LED command and an escaped at-sign, plus a non-ASCII name and auto-repeat on. Level 2
// has a carriage return, a beep and the byte FFh. The key type is ktToggle.
ClipData KeyClip() {
    ClipData data;
    data.kind = ClipData::Kind::kKey;
    data.key.KeyType = ktToggle;
    data.key.Macro[0] = Macro({'a', MakeDelay(125), kLedFlash, kEscapedAtSign}, "Lög in", true);
    data.key.Macro[1] = Macro({13, MakeBeep(255), 0xFF}, "second");
    return data;
}

TEST(ClipboardData, PrivateTextKeepsEverythingWhateverThePrefix) {
    // Prefixes 40h, 7Eh and 61h ('a', which is also the first byte of level 1) check that the
    // private text reads back the same key whichever byte marks commands, for each of the three
    // clip kinds.
    for (uint8_t prefix : {uint8_t{0x40}, uint8_t{0x7E}, uint8_t{0x61}}) {
        for (ClipData::Kind kind :
             {ClipData::Kind::kEntries, ClipData::Kind::kMacro, ClipData::Kind::kKey}) {
            ClipData data = KeyClip();
            data.kind = kind;
            const auto read = ReadClipPrivateText(ClipPrivateText(data, prefix));
            ASSERT_TRUE(read) << int(prefix);
            EXPECT_EQ(read->kind, kind);
            EXPECT_EQ(read->key, data.key) << "prefix " << int(prefix);
        }
    }
    // Refused: a private text with no codes at all, and a codes text that ends a delay command
    // (40h 01h) before its parameter byte.
    EXPECT_FALSE(ReadClipPrivateText("[Padwright317 Clipboard]\nKind=Key\n"));
    EXPECT_FALSE(
        ReadClipPrivateText("[Padwright317 Clipboard]\nKind=Key\nCommand_Prefix=64\n"
                            "Level_1_Codes=414001\n"))
        << "a delay without its parameter";
}

TEST(ClipboardData, PlainTextIsTheCodesTextOrTheKeySection) {
    ClipData macro;
    macro.kind = ClipData::Kind::kMacro;
    macro.key.Macro[0] = Macro({'A', MakeDelay(50), kLedOn, kEscapedAtSign});
    // 'A' writes 41, MakeDelay(50) writes 40 01 32 (32h is 50), kLedOn writes 40 09 and the
    // escaped at-sign writes 40 40, giving the expected string under prefix 40h.
    EXPECT_EQ(ClipPlainText(macro, 0x40, 0), "4140013240094040");

    // A key clip becomes a whole [KEYn] section with CRLF line ends. It is numbered by the last
    // argument, and ktToggle is written as KeyType 2.
    const std::string key = ClipPlainText(KeyClip(), 0x40, 4);
    EXPECT_EQ(key.rfind("[KEY4]\r\nKeyType=2\r\nL1_AutoRepeat=1\r\nLevel_1_Codes=61", 0), 0u)
        << key;
    const auto back = ReadClipPlainText(key, 0x40);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, ClipData::Kind::kKey);
    EXPECT_EQ(back->key, KeyClip().key);
}

TEST(ClipboardData, PlainTextOtherThanAKeyIsNoClip) {
    // Codes text from outside is typed as characters by the grid, never read as codes.
    for (const char* text : {"41 42", "1234", "hello", "", "[GLOBAL_PARAMETERS]\nKey_Roll_Over=2\n",
                             "[KEY3]\nKeyType=0\nLevel_1_Codes=414\n"}) {
        EXPECT_FALSE(ReadClipPlainText(text, 0x40)) << text;
    }
}

}  // namespace
}  // namespace editor
