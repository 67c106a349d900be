// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/definition_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "editor/files/download_file.h"
#include "editor/model/macro_entry.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/model/macro_entries.h"

namespace editor {
namespace {

using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;

using test::Entries;
using test::SetMacro;

// Everything a file holds, key by key.
void ExpectSameDefinition(const TKeypadClass& a, const TKeypadClass& b) {
    EXPECT_EQ(a.DownloadDelay(), b.DownloadDelay());
    EXPECT_EQ(a.KeyRollOver(), b.KeyRollOver());
    EXPECT_EQ(a.CharacterPacing(), b.CharacterPacing());
    EXPECT_EQ(a.LEDBehavior(), b.LEDBehavior());
    EXPECT_EQ(a.BaudRate(), b.BaudRate());
    EXPECT_EQ(a.WordFormat(), b.WordFormat());
    EXPECT_EQ(a.CmdPrefix(), b.CmdPrefix());
    EXPECT_EQ(a.OpMode(), b.OpMode());
    EXPECT_EQ(a.CdcSerialNo(), b.CdcSerialNo());
    // Codes are compared as entry lists through Entries, together with each level's auto-repeat
    // flag and name. The cursor, view flags and level-switch slots are not compared.
    for (int key = 0; key < kKeyCount; ++key) {
        EXPECT_EQ(a.KeyTypeAt(key), b.KeyTypeAt(key)) << key;
        for (int level = 0; level < kLevelCount; ++level) {
            EXPECT_EQ(Entries(a, key, level), Entries(b, key, level)) << key << "/" << level;
            EXPECT_EQ(a.MacroAt(key, level).AutoRepeat, b.MacroAt(key, level).AutoRepeat);
            EXPECT_EQ(a.MacroAt(key, level).Name, b.MacroAt(key, level).Name);
        }
    }
}

TEST(DefinitionFile, NewDefinitionIsWrittenInFull) {
    TempFolder folder;
    TKeypadClass model;
    const std::string path = folder.File("new.ckd");
    ASSERT_TRUE(SaveDefinitionFile(model, path).Ok());

    // A new model saves the global section with every default value. Each key section follows with
    // a blank line before it, and every key and level is written even when empty, all with CRLF
    // line ends.
    std::string expected =
        "[GLOBAL_PARAMETERS]\r\nMODEL_NUMBER=Padwright317\r\nDOWNLOAD_DELAY=10\r\n"
        "MACRO_LENGTH=200\r\nLEVEL1_LENGTH=100\r\nKey_Roll_Over=2\r\nCharacter_Pacing=2\r\n"
        "LED_Function=0\r\nBaud_Rate=3\r\nWord_Format=8\r\nCommand_Prefix=64\r\n"
        "Operating_Mode=0\r\nCDC_Serial_No=1\r\n";
    // Sections run from KEY0 up to kKeyCount-1, with level 1 before level 2 in each.
    for (int key = 0; key < kKeyCount; ++key) {
        expected += "\r\n[KEY" + std::to_string(key) +
                    "]\r\nKeyType=0\r\nL1_AutoRepeat=0\r\nLevel_1_Codes=\r\nLevel_1_Name=\r\n"
                    "L2_AutoRepeat=0\r\nLevel_2_Codes=\r\nLevel_2_Name=\r\n";
    }
    EXPECT_EQ(ReadText(path), expected);
}

TEST(DefinitionFile, SavedDefinitionLoadsBackTheSame) {
    TempFolder folder;
    TKeypadClass saved;
    saved.SetDownloadDelay(40);
    saved.SetKeyRollOver(6);
    saved.SetCharacterPacing(10);
    saved.SetLEDBehavior(ledPower);
    saved.SetBaudRate(7);
    saved.SetWordFormat(6);
    saved.SetOpMode(48);
    saved.SetCdcSerialNo(1234);
    // Level 1 of key 0 mixes a character, a delay, an LED command, an escaped at-sign and a
    // carriage return, so every kind of entry must survive the file's codes text.
    ASSERT_TRUE(SetMacro(saved, 0, 0, {'a', MakeDelay(50), kLedOn, kEscapedAtSign, 13}));
    saved.SetCanAutoRepeat(true);
    // A UTF-8 name with accented letters has to come back unchanged.
    saved.SetMacroName("Log in \xC3\xA9t\xC3\xA9");
    ASSERT_TRUE(SetMacro(saved, 23, 1, {MakeBeep(5), kLedFlash, 0, 255}));
    saved.SetMacroName("last");
    // The test ends on key 9, level 1 so that it can check that saving puts the cursor back where
    // it was.
    saved.SetKey(4);
    saved.SetKeytype(ktShift);
    saved.SetKey(9);
    saved.SetKeytype(ktToggle);
    saved.SetLevel(1);
    const std::string path = folder.File("round.ckd");
    ASSERT_TRUE(SaveDefinitionFile(saved, path).Ok());
    EXPECT_EQ(saved.Key(), 9) << "the cursor is put back";
    EXPECT_EQ(saved.Level(), 1);

    TKeypadClass loaded;
    // bViewInHex is a view setting, not file content, so a load must leave it as it was.
    loaded.bViewInHex = true;
    const FileResult result = LoadDefinitionFile(loaded, path);
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_TRUE(result.warnings.empty());
    ExpectSameDefinition(saved, loaded);
    EXPECT_TRUE(loaded.bViewInHex);
}

// A character equal to the prefix (manual input 64) reaches the keypad as "@" after a save
// and a load, instead of turning into a command or vanishing.
TEST(DefinitionFile, CharacterEqualToPrefixSurvivesSaveAndLoad) {
    TempFolder folder;
    TKeypadClass saved;
    // 64 is the default prefix 40h. The save writes each such byte as the prefix twice (40 40),
    // and the load reads that as kEscapedAtSign, which MakeCodes writes the same way again.
    ASSERT_TRUE(SetMacro(saved, 2, 0, {64, 'A', 64}));
    const std::string path = folder.File("at.ckd");
    ASSERT_TRUE(SaveDefinitionFile(saved, path).Ok());
    EXPECT_EQ(common::ProfileFile(path).ReadString("KEY2", "Level_1_Codes", ""), "4040414040");
    TKeypadClass loaded;
    ASSERT_TRUE(LoadDefinitionFile(loaded, path).Ok());
    EXPECT_EQ(Entries(loaded, 2, 0), (std::vector<int32_t>{kEscapedAtSign, 'A', kEscapedAtSign}));
    loaded.SetKey(2);
    EXPECT_EQ(loaded.MakeCodes(), "4040414040");
}

TEST(DefinitionFile, GlobalValuesAreClampedAndDefaulted) {
    struct Case {
        const char* globals;
        int rollOver;
        int serial;
    };
    // Roll-over: 0 gives 1, 7 and 255 give the default 2, and 262 gives 6. Serial 12345 clamps to
    // 9999 and -3 to 0. A value that is not a number falls back to the default 2, and the other
    // value in each case stays at its default.
    const Case cases[] = {
        {"Key_Roll_Over=0", 1, 1},   {"Key_Roll_Over=7", 2, 1},        {"Key_Roll_Over=255", 2, 1},
        {"Key_Roll_Over=262", 6, 1}, {"CDC_Serial_No=12345", 2, 9999}, {"CDC_Serial_No=-3", 2, 0},
        {"Key_Roll_Over=abc", 2, 1},
    };
    TempFolder folder;
    const std::string path = folder.File("globals.ckd");
    for (const Case& c : cases) {
        WriteText(path, std::string("[GLOBAL_PARAMETERS]\n") + c.globals + "\n");
        TKeypadClass model;
        ASSERT_TRUE(LoadDefinitionFile(model, path).Ok());
        EXPECT_EQ(model.KeyRollOver(), c.rollOver) << c.globals;
        EXPECT_EQ(model.CdcSerialNo(), c.serial) << c.globals;
    }

    // Missing values take the reader's defaults, which differ from a new model's in places.
    WriteText(path, "[GLOBAL_PARAMETERS]\n");
    TKeypadClass model;
    ASSERT_TRUE(LoadDefinitionFile(model, path).Ok());
    EXPECT_EQ(model.DownloadDelay(), 0);
    EXPECT_EQ(model.LEDBehavior(), ledLevel);
    EXPECT_EQ(model.CharacterPacing(), 2);
    EXPECT_EQ(model.CmdPrefix(), 64);
    for (int key = 0; key < kKeyCount; ++key) {
        EXPECT_EQ(model.KeyTypeAt(key), ktNormal);
        EXPECT_TRUE(Entries(model, key, 0).empty());
    }
}

TEST(DefinitionFile, SectionNamesAddressKeysByNumber) {
    TempFolder folder;
    const std::string path = folder.File("names.ckd");
    // Key sections match whatever the case, leading zeros or a plus sign. Value names such as
    // keytype are matched without regard to case too.
    for (const char* section : {"KEY5", "key5", "KEY05", "Key+5"}) {
        WriteText(path, std::string("[") + section + "]\nkeytype=2\nlevel_1_codes=41\n");
        TKeypadClass model;
        ASSERT_TRUE(LoadDefinitionFile(model, path).Ok()) << section;
        EXPECT_EQ(model.KeyTypeAt(5), ktToggle) << section;
        EXPECT_EQ(Entries(model, 5, 0), std::vector<int32_t>{'A'}) << section;
    }
}

TEST(DefinitionFile, SectionsOutsideTheKeysAreSkipped) {
    TempFolder folder;
    const std::string path = folder.File("outside.ckd");
    // KEY24, KEY-1 and KEY300 lie outside the keys and give one warning each. Their type and codes
    // are dropped, and only KEY0's code 44 ('D') loads.
    WriteText(path,
              "[KEY24]\nKeyType=1\nLevel_1_Codes=41\n[KEY-1]\nLevel_1_Codes=42\n"
              "[KEY300]\nLevel_1_Codes=43\n[KEY0]\nLevel_1_Codes=44\n");
    TKeypadClass model;
    const FileResult result = LoadDefinitionFile(model, path);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.warnings.size(), 3u);
    EXPECT_EQ(Entries(model, 0, 0), std::vector<int32_t>{'D'});
    for (int key = 1; key < kKeyCount; ++key) {
        EXPECT_TRUE(Entries(model, key, 0).empty()) << key;
        EXPECT_EQ(model.KeyTypeAt(key), ktNormal) << key;
    }
}

// Every section that names a key is read: its type, names and auto-repeat flags replace the
// earlier ones, its codes go in front of theirs, and what does not fit is dropped -- also an
// entry that fits only in front and would push the entries behind it out on the next load.
TEST(DefinitionFile, SectionsNamingOneKeyAreAllReadAndASaveReadsBackTheSame) {
    const int32_t delay = kDelayBit + 5;
    struct Case {
        const char* name;
        std::string text;
        TKeyType type;
        std::vector<int32_t> level1;
        std::string level1Name;
    };
    // The second case traced: the first section gives 98 'D' bytes (196 hex digits). The second
    // puts b, c, d, e in front, but only b and c fit within the 100 entries. Its KeyType=2
    // replaces the type, and its missing name replaces "first" with an empty one.
    std::vector<int32_t> bcdAnd98 = {'b', 'c'};
    bcdAnd98.insert(bcdAnd98.end(), 98, 0x44);
    // In the third case the 99 'D' bytes plus a delay would make 100 entries, yet the delay is
    // dropped and all 99 stay. In the fourth case the delay fits and goes in front of 'A' and 'B'.
    const std::vector<Case> cases = {
        {"type in one, codes in the other",
         "[keY6]\nKeyType=1\n[KEY06]\nLevel_1_Codes=41\n",
         ktNormal,
         {'A'},
         ""},
        {"codes go in front, the rest is dropped",
         "[KEY6]\nLevel_1_Codes=" + std::string(196, '4') +
             "\nLevel_1_Name=first\n[KEY06]\nLevel_1_Codes=62636465\nKeyType=2\n",
         ktToggle, bcdAnd98, ""},
        {"a delay that would push the rest out",
         "[KEY6]\nLevel_1_Codes=" + std::string(198, '4') +
             "\n[KEY06]\nLevel_1_Codes=400105\nLevel_1_Name=second\n",
         ktNormal, std::vector<int32_t>(99, 0x44), "second"},
        {"a delay that fits in front",
         "[KEY6]\nLevel_1_Codes=4142\n[KEY06]\nLevel_1_Codes=400105\n",
         ktNormal,
         {delay, 'A', 'B'},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.File("twice.ckd");
        WriteText(path, c.text);
        TKeypadClass model;
        const FileResult result = LoadDefinitionFile(model, path);
        ASSERT_TRUE(result.Ok());
        ASSERT_EQ(result.warnings.size(), 1u);
        // Each second section that names key 6 again gives exactly one warning, which quotes both
        // section names.
        EXPECT_NE(result.warnings[0].find("] names key 6 as ["), std::string::npos);
        EXPECT_EQ(model.KeyTypeAt(6), c.type);
        EXPECT_EQ(Entries(model, 6, 0), c.level1);
        EXPECT_EQ(model.MacroAt(6, 0).Name, c.level1Name);

        // Saving and reloading the merged key must give it back unchanged, so the merge leaves
        // nothing a save cannot write.
        const std::string saved = folder.File("saved.ckd");
        ASSERT_TRUE(SaveDefinitionFile(model, saved).Ok());
        TKeypadClass reloaded;
        ASSERT_TRUE(LoadDefinitionFile(reloaded, saved).Ok());
        ExpectSameDefinition(model, reloaded);
    }
}

// The reader's corpus, findings included: whatever loads is saved and loads back the same.
TEST(DefinitionFile, EveryCorpusFileThatLoadsReadsBackTheSameAfterASave) {
    const std::filesystem::path corpus =
        std::filesystem::path(BRONTEL_SOURCE_DIR) / "fuzz/corpus/definition_file";
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        TKeypadClass model;
        if (!LoadDefinitionFile(model, entry.path().string()).Ok()) {
            continue;
        }
        ++loaded;
        TempFolder folder;
        const std::string saved = folder.File("saved.ckd");
        ASSERT_TRUE(SaveDefinitionFile(model, saved).Ok());
        TKeypadClass reloaded;
        ASSERT_TRUE(LoadDefinitionFile(reloaded, saved).Ok());
        ExpectSameDefinition(model, reloaded);
        // The save has already computed the level-switch slots on model. The reloaded model needs
        // them computed before its image can match.
        reloaded.ComputeLevelSwitchSlots();
        EXPECT_EQ(BuildUserImage(reloaded), BuildUserImage(model));
    }
    // At least five corpus files must load, so the test cannot pass on a corpus that holds only
    // rejected files.
    EXPECT_GE(loaded, 5);
}

TEST(DefinitionFile, UnsoundCodesAreReadAsFarAsTheyGoWithAWarning) {
    TempFolder folder;
    const std::string path = folder.File("codes.ckd");
    // 41424 ends in half a byte, so level 1 keeps 'A' and 'B' and warns. 4001 is a delay without
    // its parameter, so level 2 stays empty and warns.
    WriteText(path, "[KEY1]\nLevel_1_Codes=41424\nLevel_2_Codes=4001\n");
    TKeypadClass model;
    const FileResult result = LoadDefinitionFile(model, path);
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(result.warnings.size(), 2u);
    EXPECT_EQ(Entries(model, 1, 0), (std::vector<int32_t>{'A', 'B'}));
    EXPECT_TRUE(Entries(model, 1, 1).empty());
}

TEST(DefinitionFile, FailedOrMissingLoadKeepsThePreviousDefinition) {
    TempFolder folder;
    TKeypadClass model;
    ASSERT_TRUE(SetMacro(model, 3, 1, {'x'}));
    model.SetDownloadDelay(77);
    const TKeypadClass before = model;

    const std::string bad = folder.File("bad.ckd");
    // The unknown [NOTES] section fails the whole load even though good sections come before it,
    // and the message names it. The model must still equal before, so nothing read earlier is
    // applied.
    WriteText(bad, "[GLOBAL_PARAMETERS]\nDOWNLOAD_DELAY=5\n[KEY0]\nLevel_1_Codes=41\n[NOTES]\n");
    const FileResult failed = LoadDefinitionFile(model, bad);
    EXPECT_EQ(failed.status, FileResult::kFailed);
    EXPECT_NE(failed.message.find("NOTES"), std::string::npos) << failed.message;
    ExpectSameDefinition(before, model);
    // The cursor also stays on key 3.
    EXPECT_EQ(model.Key(), 3);

    EXPECT_EQ(LoadDefinitionFile(model, folder.File("none.ckd")).status, FileResult::kNotFound);
    ExpectSameDefinition(before, model);

    // folder.File("") is the temporary folder itself, which is no file to read.
    EXPECT_EQ(LoadDefinitionFile(model, folder.File("")).status, FileResult::kFailed)
        << "a folder is not a definition";
    ExpectSameDefinition(before, model);
}

TEST(DefinitionFile, FileWithoutADefinitionFailsToOpen) {
    // Builds the UTF-16LE form of a global section: the byte-order mark FF FE, then each ASCII
    // byte followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("[GLOBAL_PARAMETERS]\r\nDOWNLOAD_DELAY=5\r\n")) {
        utf16 += {c, '\0'};
    }
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"", "no keypad definition was found"},
        {"Shopping list\r\nmilk=2\r\n", "no keypad definition was found"},
        {"[KEY24]\nLevel_1_Codes=41\n", "no keypad definition was found"},
        // Bytes of a binary file that happen to form "[]" are no section to name.
        {std::string("\x7f"
                     "ELF\x02\x01\0\0[]\0\x03\n[\x01\x02]\n=\xff\n",
                     20),
         "no keypad definition was found"},
        {utf16, "saved as UTF-16 text; save it as UTF-8 or ANSI"},
    };
    TempFolder folder;
    const std::string path = folder.File("junk.ckd");
    // Each text fails with a message that holds both the path and the reason, and the macro set
    // before the load survives.
    for (const Case& c : cases) {
        WriteText(path, c.text);
        TKeypadClass model;
        ASSERT_TRUE(SetMacro(model, 3, 1, {'x'}));
        const FileResult result = LoadDefinitionFile(model, path);
        EXPECT_EQ(result.status, FileResult::kFailed) << c.reason;
        EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
        EXPECT_EQ(Entries(model, 3, 1), std::vector<int32_t>{'x'});
    }
    // Saving into the UTF-16 file would mix our lines into it.
    TKeypadClass model;
    // The last text written was the UTF-16 one, so the save must refuse it and leave its bytes as
    // they were.
    const FileResult saved = SaveDefinitionFile(model, path);
    EXPECT_EQ(saved.status, FileResult::kFailed);
    EXPECT_EQ(ReadText(path), utf16);
}

TEST(DefinitionFile, ByteOrderMarkAndCrOnlyLineEndsRead) {
    TempFolder folder;
    const std::string path = folder.File("marked.ckd");
    // One text starts with the UTF-8 byte-order mark. The other ends its lines with CR alone.
    for (const char* text : {"\xEF\xBB\xBF[GLOBAL_PARAMETERS]\r\nDOWNLOAD_DELAY=5\r\n",
                             "[GLOBAL_PARAMETERS]\rDOWNLOAD_DELAY=5\r[KEY2]\rLevel_1_Codes=41\r"}) {
        WriteText(path, text);
        TKeypadClass model;
        ASSERT_TRUE(LoadDefinitionFile(model, path).Ok()) << text;
        EXPECT_EQ(model.DownloadDelay(), 5) << text;
    }
    // The file still holds the CR-only text from the loop's last pass. Its KEY2 codes must load
    // too, not only the global value.
    TKeypadClass model;
    ASSERT_TRUE(LoadDefinitionFile(model, path).Ok());
    EXPECT_EQ(Entries(model, 2, 0), std::vector<int32_t>{'A'});
}

TEST(DefinitionFile, LevelSwitchSlotsAreComputedOnSave) {
    TempFolder folder;
    TKeypadClass model;
    for (auto [key, type] : {std::pair{3, ktToggle}, {7, ktToggle}, {9, ktShift}}) {
        model.SetKey(static_cast<uint8_t>(key));
        model.SetKeytype(type);
    }
    ASSERT_TRUE(SaveDefinitionFile(model, folder.File("slots.ckd")).Ok());
    // After the save, the toggle slots hold keys 3 and 7. ShiftKey1 holds key 9, and ShiftKey2 is
    // kNoLevelSwitchKey, since only one key is ktShift.
    EXPECT_EQ(model.ToggleKey1, 3);
    EXPECT_EQ(model.ToggleKey2, 7);
    EXPECT_EQ(model.ShiftKey1, 9);
    EXPECT_EQ(model.ShiftKey2, kNoLevelSwitchKey);
}

TEST(DefinitionFile, SaveKeepsOtherContentAndDropsKeyAliases) {
    TempFolder folder;
    const std::string path = folder.File("keep.ckd");
    // The file holds a comment line and a global, Key_Click, that the model does not read. Key 5
    // is split over [KEY05] and [key5].
    WriteText(path,
              "; keypad for the front desk\r\n[GLOBAL_PARAMETERS]\r\nKey_Click=40\r\n"
              "[KEY05]\r\nLevel_1_Codes=41\r\n[key5]\r\nL1_SendLineEditKeyASAP=1\r\n");
    TKeypadClass model;
    ASSERT_TRUE(LoadDefinitionFile(model, path).Ok());
    ASSERT_TRUE(SaveDefinitionFile(model, path).Ok());

    // After the save, the comment and Key_Click remain. L1_SendLineEditKeyASAP from [key5] stays
    // under KEY5, the codes are written there, and the [KEY05] alias is gone.
    const common::ProfileFile ini(path);
    EXPECT_NE(ini.Text().find("; keypad for the front desk"), std::string::npos);
    EXPECT_EQ(ini.ReadInteger("GLOBAL_PARAMETERS", "Key_Click", 0), 40);
    EXPECT_EQ(ini.ReadInteger("KEY5", "L1_SendLineEditKeyASAP", 0), 1);
    EXPECT_EQ(ini.ReadString("KEY5", "Level_1_Codes", ""), "41");
    EXPECT_FALSE(ini.SectionExists("KEY05"));

    // Loading the saved file again does not double the macro.
    TKeypadClass again;
    ASSERT_TRUE(LoadDefinitionFile(again, path).Ok());
    EXPECT_EQ(Entries(again, 5, 0), std::vector<int32_t>{'A'});
}

TEST(DefinitionFile, RefusedSaveLeavesTheFileAlone) {
    TempFolder folder;
    TKeypadClass model;
    const FileResult noFolder = SaveDefinitionFile(model, folder.File("missing/x.ckd"));
    EXPECT_EQ(noFolder.status, FileResult::kFailed);
    EXPECT_NE(noFolder.message.find("missing/x.ckd"), std::string::npos) << noFolder.message;
    // A refused save does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing")));

    const std::string dir = folder.File("adir.ckd");
    std::filesystem::create_directory(dir);
    EXPECT_EQ(SaveDefinitionFile(model, dir).status, FileResult::kFailed);
    // Saving over a folder fails and leaves the folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(DefinitionFile, NamesStayOneLineAndOldCodePageNamesRead) {
    TempFolder folder;
    const std::string path = folder.File("names.ckd");
    TKeypadClass model;
    // The CR and LF in the name become one blank each, so the name stays on its line. The [KEY1]
    // inside it is read back as text, not as a section.
    model.SetMacroName("two\r\nlines[KEY1]");
    ASSERT_TRUE(SaveDefinitionFile(model, path).Ok());
    TKeypadClass loaded;
    ASSERT_TRUE(LoadDefinitionFile(loaded, path).Ok());
    EXPECT_EQ(loaded.MacroAt(0, 0).Name, "two  lines[KEY1]");

    // Bytes that are not UTF-8 are read as the old code page: E9h becomes é and 80h becomes €, as
    // the expected UTF-8 shows.
    WriteText(path, "[KEY0]\nLevel_1_Name=Caf\xE9 \x80\n");
    ASSERT_TRUE(LoadDefinitionFile(loaded, path).Ok());
    EXPECT_EQ(loaded.MacroAt(0, 0).Name, "Caf\xC3\xA9 \xE2\x82\xAC");
}

}  // namespace
}  // namespace editor
