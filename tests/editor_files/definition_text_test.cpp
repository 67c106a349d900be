// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/definition_text.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "common/text_util.h"
#include "editor/files/definition_file.h"
#include "editor/files/definition_image.h"
#include "editor/files/download_file.h"
#include "editor/files/macro_notation.h"
#include "editor/model/macro_entry.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;

TEST(MacroNotation, WritesAndReadsEachKindOfEntry) {
    struct Case {
        std::vector<int32_t> entries;
        uint8_t prefix;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{'1', '2', '.', '5', '0', 13}, 0x40, "12.50{Enter}"},
        {{MakeDelay(50), MakeBeep(3), kLedOn, kLedOff, kLedFlash},
         0x40,
         "{Delay 200 ms}{Beep 3}{LED on}{LED off}{LED flash}"},
        {{0, 1, 9, 10, 27, 28, 31, 127}, 0x40, "{^@}{^A}{Tab}{LF}{Esc}{^\\}{^_}{Del}"},
        {{' ', 'a', ' ', ' ', 'b', ' '}, 0x40, "{Space}a  b{Space}"},
        {{'{', '}', 13, '}'}, 0x40, "{{}}{Enter}}}"},
        {{0x80, 0xA0, 0xAD, 0xE9, 0xFF}, 0x40, "{80h}{A0h}{ADh}\xC3\xA9\xC3\xBF"},
        // The escaped at-sign is the at-sign itself under the default prefix only.
        {{kEscapedAtSign, '@'}, 0x7E, "{@}@"},
        {{kEscapedAtSign}, 0x40, "@"},
        {{kCommandBit + 0x0B, kCommandBit + 0x7E}, 0x7E, "{Cmd 0Bh}{Cmd 7Eh}"},
        // The prefix byte itself, as a file holds it (the prefix twice).
        {{'a', 0x7E}, 0x7E, "a~"},
        {{'@', 'a'}, 0x40, "{40h}a"},
        {{0x01}, 0x01, "{^A}"},
        {{'#', '=', '"', '\\'}, 0x40, "#=\"\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacroNotation(c.entries, c.prefix), c.text);
        const NotationResult read = ReadMacroNotation(c.text, c.prefix);
        EXPECT_TRUE(read.Ok()) << c.text << ": " << read.error;
        EXPECT_EQ(read.entries, c.entries) << c.text;
    }
}

TEST(MacroNotation, ReadsOtherSpellings) {
    const NotationResult read = ReadMacroNotation("{cr}{enter}{^a}{41h}{delay 8}{led ON}", 0x40);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(read.entries, (std::vector<int32_t>{13, 13, 1, 'A', MakeDelay(2), kLedOn}));
}

TEST(MacroNotation, RefusesWhatHasNoByteFormAtItsColumn) {
    struct Case {
        std::string text;
        uint8_t prefix;
        int column;
    };
    const std::vector<Case> cases = {
        {"ab{Enter", 0x40, 3},                     // no closing brace
        {"ab}c", 0x40, 3},                         // lone closing brace
        {"é{Bogus}", 0x40, 2},                     // unknown name; columns count characters
        {"{Delay 201 ms}", 0x40, 1},               // not a multiple of 4
        {"{Delay 1024 ms}", 0x40, 1},              // beyond one byte
        {"{Beep 256}", 0x40, 1},                   //
        {"{Cmd 07h}", 0x40, 1},                    // a command byte without bit 3
        {"x\xE2\x82\xAC", 0x40, 2},                // the euro sign: above U+00FF
        {"a\tb", 0x40, 2},                         // a raw control character
        {"a\xFF", 0x40, 2},                        // not UTF-8
        {std::string(100, 'x') + "y", 0x40, 101},  // over the 100-byte budget
        {std::string(100, 'x') + "{LED on}", 0x40, 101},
        {std::string(99, 'x') + "{LED on}{Delay 4 ms}", 0x40, 108},
    };
    for (const Case& c : cases) {
        const NotationResult read = ReadMacroNotation(c.text, c.prefix);
        EXPECT_FALSE(read.Ok()) << c.text;
        EXPECT_EQ(read.column, c.column) << c.text << ": " << read.error;
        EXPECT_TRUE(read.entries.empty());
    }
    EXPECT_TRUE(ReadMacroNotation(std::string(100, 'x'), 0x40).Ok());
}

// Near the budget, the text form takes exactly the macros the definition file's reader takes
// (a delay, a beep or a command counting one byte as it goes in), so every definition the
// editor opens is written as text and read back.
TEST(DefinitionText, ReadsBackEveryMacroTheDefinitionReaderTakes) {
    struct Case {
        int plain;
        std::vector<int32_t> tail;
    };
    const Case cases[] = {
        {98, {MakeDelay(1)}},
        {99, {MakeBeep(3)}},
        {97, {kLedOn, MakeDelay(2), MakeBeep(1)}},
        {90, {MakeDelay(1), MakeDelay(2), MakeDelay(3), MakeBeep(1), kLedOn, kLedOn}},
        {99, {'@'}},  // an escaped at-sign is two bytes: refused by both
    };
    for (const Case& c : cases) {
        TKeypadClass model;
        int32_t position = 0;
        std::vector<int32_t> entries(static_cast<size_t>(c.plain), 'a');
        entries.insert(entries.end(), c.tail.begin(), c.tail.end());
        std::vector<int32_t> kept;
        for (int32_t entry : entries) {
            if (model.InsertByte(position, entry)) {
                kept.push_back(entry);
            }
        }
        SCOPED_TRACE(std::to_string(c.plain) + " plain, " + std::to_string(kept.size()) + " kept");
        const std::string text = DefinitionToText(model.Content());
        const DefinitionTextResult read = DefinitionFromText(text);
        ASSERT_TRUE(read.Ok()) << read.Where();
        EXPECT_EQ(read.content, model.Content());
        EXPECT_EQ(DefinitionToText(read.content), text);
    }
}

TEST(DefinitionText, WritesAReadableFile) {
    TKeypadContent content;
    content.properties.BaudRate = 4;
    content.keys[0].KeyType = ktToggle;
    TMacroData& macro = content.keys[0].Macro[0];
    const std::vector<int32_t> entries = {'O', 'K', 13, MakeDelay(50)};
    std::copy(entries.begin(), entries.end(), macro.Values.begin());
    macro.Name = "Say \"OK\"";
    content.keys[3].Macro[1].AutoRepeat = true;  // auto-repeat on an empty level is kept
    const std::string text = DefinitionToText(content);
    EXPECT_TRUE(text.starts_with("brontel-keypad-text 1\n")) << text;
    EXPECT_NE(text.find("\nbaud-rate 4             # 19200 baud\n"), std::string::npos) << text;
    EXPECT_NE(
        text.find("\nkey 1 toggle\nkey 1 level 1 \"Say \\\"OK\\\"\" = OK{Enter}{Delay 200 ms}\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\nkey 4 level 2 repeat =\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("key 2"), std::string::npos) << "keys holding nothing are left out";
    const DefinitionTextResult read = DefinitionFromText(text);
    ASSERT_TRUE(read.Ok()) << read.Where();
    EXPECT_EQ(read.content, content);
}

TEST(DefinitionText, ReadsCommentsBlanksAndCrLf) {
    const std::string text =
        "\xEF\xBB\xBF# a comment first\r\n"
        "brontel-keypad-text 1\r\n"
        "\r\n"
        "  # indented comment\r\n"
        "COMMAND-PREFIX 7Eh   # tilde\r\n"
        "key-roll-over 3\r\n"
        "key 24 level 2 repeat \"Name with = and #\"   =   a # b  \r\n";
    const DefinitionTextResult read = DefinitionFromText(text);
    ASSERT_TRUE(read.Ok()) << read.Where();
    EXPECT_EQ(read.content.properties.CmdPrefix, 0x7E);
    EXPECT_EQ(read.content.properties.KeyRollOver, 3);
    const TMacroData& macro = read.content.keys[23].Macro[1];
    EXPECT_TRUE(macro.AutoRepeat);
    EXPECT_EQ(macro.Name, "Name with = and #");
    EXPECT_EQ(std::vector<int32_t>(macro.Values.begin(), macro.Values.begin() + 6),
              (std::vector<int32_t>{'a', ' ', '#', ' ', 'b', kEndOfMacro}));

    // A macro is read under the prefix of the whole file, wherever that line stands.
    const std::string at = "brontel-keypad-text 1\nkey 1 level 1 = @\n";
    EXPECT_EQ(DefinitionFromText(at).content.keys[0].Macro[0].Values[0], kEscapedAtSign);
    EXPECT_EQ(DefinitionFromText(at + "command-prefix 7Eh\n").content.keys[0].Macro[0].Values[0],
              '@');
}

TEST(DefinitionText, NamesTheLineAndColumnOfAnError) {
    struct Case {
        std::string body;
        int line;
        int column;
    };
    const std::vector<Case> cases = {
        {"key 25 level 1 = a", 2, 5},
        {"key 1 level 3 = a", 2, 13},
        {"key 1 level 1 a", 2, 15},
        {"key 1 level 1", 2, 14},
        {"key 1 level 1 \"open = a", 2, 15},
        {"key 1 level 1 \"a\\qb\" = a", 2, 17},
        {"key 1 level 1 = a\nkey 1 level 1 = b", 3, 13},
        {"key 1 sideways", 2, 7},
        {"key-roll-over 7", 2, 15},
        {"cdc-serial-number 10000", 2, 19},
        {"baud-rate 3 4", 2, 13},
        {"baud-rate 3\nbaud-rate 4", 3, 1},
        {"colour blue", 2, 1},
    };
    for (const Case& c : cases) {
        const DefinitionTextResult read = DefinitionFromText("brontel-keypad-text 1\n" + c.body);
        EXPECT_FALSE(read.Ok()) << c.body;
        EXPECT_EQ(read.line, c.line) << c.body << " -> " << read.Where();
        EXPECT_EQ(read.column, c.column) << c.body << " -> " << read.Where();
    }
    // Errors on two lines: the first is named, though macros are read after the other lines.
    for (const char* second : {"colour blue", "key 1 level 1 = {Nope}"}) {
        const DefinitionTextResult read = DefinitionFromText(
            std::string("brontel-keypad-text 1\nkey 2 level 1 = {Nope}\n") + second + "\n");
        EXPECT_EQ(read.line, 2) << read.Where();
    }
    EXPECT_EQ(DefinitionFromText("[GLOBAL_PARAMETERS]\n").line, 1);
    const DefinitionTextResult newer = DefinitionFromText("brontel-keypad-text 2\n");
    EXPECT_NE(newer.message.find("version 2"), std::string::npos) << newer.message;
}

TEST(DefinitionText, TellsTheFormFromItsContents) {
    EXPECT_TRUE(LooksLikeDefinitionText("# notes\n\nbrontel-keypad-text 1\n"));
    EXPECT_TRUE(
        LooksLikeDefinitionText("\xEF\xBB\xBF"
                                "brontel-keypad-text 1\r\n"));
    EXPECT_FALSE(LooksLikeDefinitionText("[GLOBAL_PARAMETERS]\nMODEL_NUMBER=x\n"));
    EXPECT_FALSE(LooksLikeDefinitionText("brontel-keypad-textual 1\n"));
    EXPECT_FALSE(LooksLikeDefinitionText(""));
}

// ---- round trips on generated definitions ----

// Names as a .ckd keeps them: any characters but line breaks, no blanks at either end.
std::string RandomName(std::mt19937& rng) {
    static const std::vector<std::string> pieces = {
        "a",  "Z",    " ",      "=", "\"",       "\\",           "#",
        "{",  "}",    "[KEY1]", ";", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "\t", "\x01", "@",      "%"};
    std::string name;
    const int length = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int i = 0; i < length; ++i) {
        name += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    }
    return common::Trim(name);
}

// A codes text of random device bytes, made mostly of what the editor writes but also of
// what only a hand-edited file holds (commands of every kind, the prefix alone, a dropped
// command pair).
std::string RandomCodes(std::mt19937& rng, uint8_t prefix) {
    auto hex = [](int byte) {
        static const char* digits = "0123456789abcdef";
        return std::string{digits[(byte >> 4) & 15], digits[byte & 15]};
    };
    std::string codes;
    const int count = std::uniform_int_distribution<int>(0, 45)(rng);
    for (int i = 0; i < count; ++i) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
        const int byte = std::uniform_int_distribution<int>(0, 255)(rng);
        switch (kind) {
            case 0:
                codes += hex(prefix) + "01" + hex(byte);
                break;
            case 1:
                codes += hex(prefix) + "02" + hex(byte);
                break;
            case 2:
                codes += hex(prefix) + hex(byte);  // any command byte, kept or dropped
                break;
            case 3:
                codes += hex(prefix) + "40";
                break;
            default:
                codes += hex(byte);
        }
    }
    if (std::uniform_int_distribution<int>(0, 300)(rng) == 0) {
        codes += hex(prefix);  // the prefix as the last byte: a plain byte
    }
    return codes;
}

std::string RandomCkd(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::vector<int> prefixes = {0x40, 0x40, 0x7E, 0x1B,        0x48,
                                       0x30, 0x01, 0xFF, pick(0, 255)};
    const int prefix =
        prefixes[static_cast<size_t>(pick(0, static_cast<int>(prefixes.size()) - 1))];
    common::ProfileFile ini;
    const std::string g = "GLOBAL_PARAMETERS";
    ini.WriteInteger(g, "DOWNLOAD_DELAY", pick(-5, 300));
    ini.WriteInteger(g, "Key_Roll_Over", pick(0, 9));
    ini.WriteInteger(g, "Character_Pacing", pick(0, 255));
    ini.WriteInteger(g, "LED_Function", pick(0, 9));
    ini.WriteInteger(g, "Baud_Rate", pick(0, 12));
    ini.WriteInteger(g, "Word_Format", pick(0, 255));
    ini.WriteInteger(g, "Command_Prefix", prefix);
    ini.WriteInteger(g, "Operating_Mode", pick(0, 255));
    ini.WriteInteger(g, "CDC_Serial_No", pick(-3, 12000));
    for (int key = 0; key < kKeyCount; ++key) {
        if (pick(0, 3) == 0) {
            continue;
        }
        const std::string s = "KEY" + std::to_string(key);
        const int typeKind = pick(0, 99);
        ini.WriteInteger(s, "KeyType",
                         typeKind < 70   ? 0
                         : typeKind < 95 ? pick(1, 3)
                         : typeKind < 99 ? pick(0, 127)
                                         : pick(128, 255));
        for (int level = 1; level <= 2; ++level) {
            const std::string l = std::to_string(level);
            ini.WriteInteger(s, "L" + l + "_AutoRepeat", pick(0, 2) == 0);
            ini.WriteString(s, "Level_" + l + "_Codes",
                            RandomCodes(rng, static_cast<uint8_t>(prefix)));
            ini.WriteString(s, "Level_" + l + "_Name", RandomName(rng));
        }
    }
    return ini.Text();
}

// The first line where two texts differ, both sides; empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a);
    std::istringstream sb(b);
    std::string la;
    std::string lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(sa, la));
        const bool moreB = static_cast<bool>(std::getline(sb, lb));
        if (!moreA && !moreB) {
            return {};
        }
        if (la != lb || moreA != moreB) {
            return "line " + std::to_string(line) + ":\n  " + la + "\n  " + lb;
        }
    }
}

std::vector<uint8_t> ImageOf(TKeypadClass model) {
    model.ComputeLevelSwitchSlots();
    return BuildUserImage(model);
}

TEST(DefinitionText, RoundTripsGeneratedDefinitionsExactly) {
    TempFolder dir;
    std::mt19937 rng(20261217);
    int unsaveable = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string original = dir.File("original.ckd");
        WriteText(original, RandomCkd(rng));
        TKeypadClass fromCkd;
        ASSERT_TRUE(LoadDefinitionFile(fromCkd, original).Ok());

        // .ckd -> text -> .ckd: the same definition, file and image.
        const std::string text = DefinitionToText(fromCkd.Content());
        const DefinitionTextResult read = DefinitionFromText(text);
        ASSERT_TRUE(read.Ok()) << read.Where() << "\n" << text;
        ASSERT_EQ(read.content, fromCkd.Content()) << text;
        TKeypadClass fromText;
        fromText.SetContent(read.content);
        EXPECT_EQ(ImageOf(fromText), ImageOf(fromCkd));
        const std::string viaCkd = dir.File("via.ckd");
        const std::string direct = dir.File("direct.ckd");
        ASSERT_TRUE(SaveDefinitionFile(fromText, viaCkd).Ok());
        ASSERT_TRUE(SaveDefinitionFile(fromCkd, direct).Ok());
        EXPECT_EQ(ReadText(viaCkd), ReadText(direct));

        // The image read back key by key gives the same image again.
        const ImageDefinition decoded = DefinitionFromImage(ImageOf(fromCkd));
        ASSERT_TRUE(decoded.Ok()) << decoded.problem;
        TKeypadClass fromImage;
        fromImage.SetContent(decoded.content);
        EXPECT_EQ(ImageOf(fromImage), ImageOf(fromCkd));

        // text -> .ckd -> text: the same text. What no .ckd save keeps is left out: a plain
        // byte equal to the prefix 40h, 01h or 02h (a .ckd holds it only as the last byte of a
        // codes text; a save writes it as the prefix twice, which reads back as the escaped
        // at-sign, a delay or a beep) and a key type of 128 or more (a save keeps its low
        // seven bits).
        bool plainPrefix = false;
        for (int key = 0; key < kKeyCount; ++key) {
            plainPrefix = plainPrefix || fromCkd.KeyTypeAt(key) >= 128;
            for (int level = 0; level < kLevelCount; ++level) {
                for (int32_t entry : fromCkd.MacroAt(key, level).Values) {
                    plainPrefix = plainPrefix || (entry == fromCkd.CmdPrefix() &&
                                                  (entry == 0x40 || entry == 1 || entry == 2));
                }
            }
        }
        if (plainPrefix) {
            ++unsaveable;
            continue;
        }
        TKeypadClass reloaded;
        ASSERT_TRUE(LoadDefinitionFile(reloaded, viaCkd).Ok());
        EXPECT_EQ(FirstDifference(DefinitionToText(reloaded.Content()), text), "");
    }
    EXPECT_GT(unsaveable, 0) << "the generator no longer makes what a .ckd save changes";
    EXPECT_LT(unsaveable, 150);
}

TEST(DefinitionText, EditorOpensAndSavesEitherForm) {
    TempFolder dir;
    TKeypadClass model;
    model.SetKey(2);
    int32_t position = 0;
    model.InsertByte(position, 'x');
    model.SetMacroName("  keeps its blanks  ");
    const std::string txt = dir.File("pad.txt");
    ASSERT_TRUE(SavesAsText(txt));
    ASSERT_TRUE(SaveAnyDefinition(model, txt).Ok());
    EXPECT_TRUE(ReadText(txt).starts_with("brontel-keypad-text 1\n"));

    TKeypadClass loaded;
    ASSERT_TRUE(LoadAnyDefinition(loaded, txt).Ok());
    EXPECT_EQ(loaded.Content(), model.Content());

    // A text form under another name stays one; a .ckd stays a .ckd.
    const std::string renamed = dir.File("pad.def");
    WriteText(renamed, ReadText(txt));
    EXPECT_TRUE(SavesAsText(renamed));
    EXPECT_FALSE(SavesAsText(dir.File("new.ckd")));
    WriteText(dir.File("old.txt"), "[GLOBAL_PARAMETERS]\n");
    EXPECT_FALSE(SavesAsText(dir.File("old.txt")));

    WriteText(dir.File("bad.txt"), "brontel-keypad-text 1\nkey 1 level 1 = {Oops}\n");
    const FileResult bad = LoadAnyDefinition(loaded, dir.File("bad.txt"));
    EXPECT_FALSE(bad.Ok());
    EXPECT_NE(bad.message.find("line 2, column 17"), std::string::npos) << bad.message;
    EXPECT_EQ(loaded.Content(), model.Content()) << "a failed open changes nothing";
}

}  // namespace
}  // namespace editor
