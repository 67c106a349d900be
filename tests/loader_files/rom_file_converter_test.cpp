// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/rom_file_converter.h"

#include <gtest/gtest.h>

#include <vector>

#include "loader/files/display_text.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"

namespace loader {
namespace {

// Holds the result, the ROM image and the log text from one conversion.
struct RomConverted {
    RomConvertResult result;
    RomImage rom;
    std::string log;
};

// Writes the text to a new temporary folder as term.rom, converts it into a default-constructed
// RomImage, and captures the log.
RomConverted ConvertRom(const std::string& text) {
    testsupport::TempFolder files;
    RomConverted out;
    testsupport::StringProgressLog log;
    out.result = ConvertRomFile(files.Write("term.rom", text), out.rom, log);
    out.log = log.Text();
    return out;
}

// BlockText reads length bytes from offset as characters; Slice below reads the same range as
// numbers. Both expect offset + length to stay within the block.
template <size_t N>
std::string BlockText(const std::array<uint8_t, N>& block, int offset, int length) {
    return std::string(block.begin() + offset, block.begin() + offset + length);
}

template <size_t N>
std::vector<uint8_t> Slice(const std::array<uint8_t, N>& block, int offset, int length) {
    return std::vector<uint8_t>(block.begin() + offset, block.begin() + offset + length);
}

// DisplayText returns the text between the first % and the closing %, and a doubled %% inside
// gives one %. A value that does not start with % gives an empty string, and nothing after the
// closing % is kept.
TEST(DisplayText, DelimitersAndDoubledPercent) {
    struct Case {
        const char* value;
        const char* text;
    };
    const Case cases[] = {
        {"% No Sign-On Msg %", " No Sign-On Msg "},
        {"No delimiters", ""},
        {"%50%% off%", "50% off"},
        {"%ab%cd", "ab"},
        {"%unclosed", "unclose"},  // ends one character before the end of the value
        {"%ab%%", "ab%"},
        {"%", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayText(c.value), c.text) << c.value;
    }
}

// A file whose only section is an empty SCREEN8 fills every block with its defaults.
TEST(ConvertRomFile, EmptySectionGivesTheDefaults) {
    RomConverted c = ConvertRom("[SCREEN8]\r\n");
    ASSERT_EQ(c.result, RomConvertResult::kOk);
    const RomImage& r = c.rom;
    EXPECT_EQ(Slice(r.advanced, 0, 10),
              (std::vector<uint8_t>{0x15, 0x1D, 0x80, 0, 0, 0, 0, 0, 0, 32}));
    // The default sign-on text takes 32 bytes at offset 10, as two 16-character lines.
    EXPECT_EQ(BlockText(r.advanced, 10, 32), " No Sign-On Msg  in ROM file.   ");
    EXPECT_EQ(Slice(r.advanced, 42, 13),
              (std::vector<uint8_t>{0, 0x03, 0xE8, 15, 0, 0, 200, 0, 10, 0, 100, 3, 144}));
    EXPECT_EQ(BlockText(r.advanced, 55, 32), "No Card Read Msgin ROM file.    ");
    EXPECT_EQ(Slice(r.advanced, 87, 3), (std::vector<uint8_t>{0, 0x03, 0xE8}));
    EXPECT_EQ(r.advanced[106], 9);
    EXPECT_EQ(
        Slice(r.nv, 0, 28),
        (std::vector<uint8_t>{0x15, 0xEE, 200, 100, 255, 255, 255, 255, 2, 25,  0, 49, 3, 8,
                              64,   0,    0,   13,  13,  0,   0,   0,   0, 255, 0, 0,  1, 0}));
    // Each of the 8 screens takes 64 bytes: 32 bytes of text followed by 32 zero bytes.
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(BlockText(r.screens, 64 * n, 32), "ScreenData Line1ScreenData Line2") << n;
        EXPECT_EQ(Slice(r.screens, 64 * n + 32, 32), std::vector<uint8_t>(32, 0)) << n;
    }
    // Key attributes come in pairs, and by default the second byte of each pair is the key number.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(r.keyAttributes[2 * i], 0);
        EXPECT_EQ(r.keyAttributes[2 * i + 1], i);
    }
    EXPECT_EQ(r.hostType, 0);
}

// Values are reduced to bytes. bHostEcho=257 (0x101) keeps its low byte 1, and HostType=263
// (0x107) keeps 7.
TEST(ConvertRomFile, AdvancedParameters) {
    RomConverted c = ConvertRom(
        "[ADVANCED_PARAMETERS]\r\nScreenEnable=5\r\nStartScreen=2\r\nbHostEcho=257\r\n"
        "SignOnMsgLine1=No delimiters\r\nSignOnMsgLine2=%Second line%\r\n"
        "CardReadMsgLine1=%Swipe %%%\r\nCardReadMsgLine2=%%\r\nLcdSize=16\r\n"
        "TSignOnHold=70000\r\nHostType=263\r\nECR_Mode=4660\r\nECR_String=ABCDEFGHIJ\r\n");
    ASSERT_EQ(c.result, RomConvertResult::kOk);
    const auto& a = c.rom.advanced;
    EXPECT_EQ(a[3], 66);
    EXPECT_EQ(a[4], 1);
    // The empty first line moves the second to the start of the field.
    EXPECT_EQ(BlockText(a, 10, 12), "Second line ");
    EXPECT_EQ(BlockText(a, 55, 16), "Swipe %         ");
    EXPECT_EQ(a[71], 0);  // one-line display: a blank second line is cut off
    EXPECT_EQ(BlockText(a, 72, 15), std::string(15, ' '));
    EXPECT_EQ(a[43], 0x11);  // 70000 & 0xFFFF = 0x1170
    EXPECT_EQ(a[44], 0x70);
    EXPECT_EQ(a[92], 7);
    EXPECT_EQ(c.rom.hostType, 7);  // what the device is told, as the download checks it
    // ECR_Mode=4660 is 0x1234 and is stored high byte first.
    EXPECT_EQ(a[94], 0x12);
    EXPECT_EQ(a[95], 0x34);
    // ECR_String keeps only its first 8 characters and then a zero byte.
    EXPECT_EQ(BlockText(a, 96, 9), std::string("ABCDEFGH") + '\0');
}

// Byte 26 is 10 + 16, where the second sign-on line starts. With LcdSize=16 and a blank or
// all-space second line it becomes 0; otherwise it keeps the text. In the last case the
// 20-character first line runs into that place, so byte 26 holds its 17th character, Q.
TEST(ConvertRomFile, OneLineRuleOnlyOn16CharacterDisplays) {
    struct Case {
        const char* keys;
        uint8_t offset26;
    };
    const Case cases[] = {
        {"LcdSize=16\r\nSignOnMsgLine2=%%", 0},
        {"LcdSize=16\r\nSignOnMsgLine2=%  %", 0},
        {"LcdSize=16", ' '},  // the default second line is not blank
        {"LcdSize=32\r\nSignOnMsgLine2=%%", ' '},
        {"LcdSize=16\r\nSignOnMsgLine1=%ABCDEFGHIJKLMNOPQRST%\r\nSignOnMsgLine2=%%", 'Q'},
    };
    for (const Case& k : cases) {
        RomConverted c = ConvertRom(std::string("[ADVANCED_PARAMETERS]\r\n") + k.keys + "\r\n");
        ASSERT_EQ(c.result, RomConvertResult::kOk);
        EXPECT_EQ(c.rom.advanced[26], k.offset26) << k.keys;
    }
}

// Key data gives each key 200 bytes: level 1 at key × 200 and level 2 at key × 200 + 100. Key 3
// therefore has level 1 at 600 and level 2 at 700, and key 19 has level 2 at 3900.
TEST(ConvertRomFile, KeysFillSlotsAttributesAndNvBlock) {
    RomConverted c = ConvertRom(
        "[GLOBAL_PARAMETERS]\r\nKey_Click=31\r\nCharacter_Pacing=5\r\nCardReader_Type=9\r\n"
        "[KEY3]\r\nLevel_1_Codes=0102030405\r\nLevel_2_Codes=a1B2\r\nL2_AutoRepeat=1\r\n"
        "KeyType=1\r\n[KEY4]\r\nKeyType=3\r\nL1_SendLineEditKeyASAP=1\r\nL1_AutoRepeat=1\r\n"
        "[KEY19]\r\nLevel_2_Codes=ff\r\n");
    ASSERT_EQ(c.result, RomConvertResult::kOk);
    const RomImage& r = c.rom;
    EXPECT_EQ(Slice(r.keyData, 600, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // The rest of key 3's 100-byte level-1 slot stays zero.
    EXPECT_EQ(Slice(r.keyData, 605, 95), std::vector<uint8_t>(95, 0));
    EXPECT_EQ(Slice(r.keyData, 700, 2), (std::vector<uint8_t>{0xA1, 0xB2}));
    EXPECT_EQ(r.keyData[19 * 200 + 100], 0xFF);
    // Key 3's pair of attribute bytes is at 6 and 7, and key 4's at 8 and 9; each pair keeps its
    // key number in the second byte.
    EXPECT_EQ(Slice(r.keyAttributes, 6, 4), (std::vector<uint8_t>{0x31, 3, 0x06, 4}));
    EXPECT_EQ(Slice(r.keyAttributes, 262, 2), (std::vector<uint8_t>{5, 2}));
    EXPECT_EQ(r.keyAttributes[38], 0x10);
    EXPECT_EQ(r.nv[6], 3);   // shift key
    EXPECT_EQ(r.nv[9], 31);  // key click, unhalved
    EXPECT_EQ(r.nv[10], 5);  // pacing, unhalved
    EXPECT_EQ(r.nv[17], 1);  // an unknown card reader type: the plain mode
    EXPECT_EQ(r.nv[23], 4);  // line-edit key
}

// SCREENn starts at 64 × (n - 1) in the screens block, so SCREEN2 is at 64, SCREEN3 at 128 and
// SCREEN4 at 192.
TEST(ConvertRomFile, Screens) {
    RomConverted c = ConvertRom(
        "[SCREEN2]\r\nTextLine1=%Qty:%\r\nTextLine2=%%\r\nUserDataAction=1\r\nEnterAction=8\r\n"
        "UserFullAction=9\r\nClearEmptyAction=12\r\nbUserMaskInput=3\r\nbCardSwipeEnable=1\r\n"
        "CardSwipeAction=10\r\nbTimeoutEnable=1\r\nTimeOutAction=3\r\nLedModes=25\r\n"
        "OnShowChar=300\r\n"
        "[SCREEN3]\r\nCardSwipeAction=4\r\nTimeOutAction=3\r\nTimeOutPeriod=5\r\n"
        "[SCREEN4]\r\nbTimeoutEnable=1\r\nTimeOutPeriod=258\r\n");
    ASSERT_EQ(c.result, RomConvertResult::kOk);
    const uint8_t* s2 = c.rom.screens.data() + 64;
    // "%Qty:%" is padded with spaces to 16 characters, and the empty second line gives 16 more
    // spaces.
    EXPECT_EQ(std::string(s2, s2 + 32), "Qty:" + std::string(28, ' '));
    EXPECT_EQ(std::vector<uint8_t>(s2 + 32, s2 + 50),
              (std::vector<uint8_t>{0, 0x40, 0x47, 0x01, 0, 0, 0, 0x04, 1, 0, 0x02, 0x00, 0x0A,
                                    0x42, 0x25, 0, 44, 0}));
    // Disabled swipe and time-out give action 0, the period stays as given.
    const uint8_t* s3 = c.rom.screens.data() + 128;
    EXPECT_EQ(std::vector<uint8_t>(s3 + 42, s3 + 46), (std::vector<uint8_t>{0, 0, 5, 0}));
    const uint8_t* s4 = c.rom.screens.data() + 192;
    // TimeOutPeriod=258 is 0x0102 and is stored high byte first, as 1 and 2.
    EXPECT_EQ(std::vector<uint8_t>(s4 + 43, s4 + 46), (std::vector<uint8_t>{1, 2, 0}));
}

// Numbers 0 to 12 map to the codes listed in order; any number outside that range gives -1.
TEST(ScreenActionCode, AllNumbers) {
    const int expected[] = {0x00, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45,
                            0x46, 0x47, 0x01, 0x02, 0x03, 0x04};
    for (int n = 0; n <= 12; ++n) {
        EXPECT_EQ(ScreenActionCode(n), expected[n]) << n;
    }
    EXPECT_EQ(ScreenActionCode(-1), -1);
    EXPECT_EQ(ScreenActionCode(13), -1);
}

// Each case breaks one size or action rule, must be refused with one log line, and must leave the
// caller's image untouched.
TEST(ConvertRomFile, RefusesWhatTheBlocksCannotHold) {
    struct Case {
        std::string text;
        const char* log;
    };
    const Case cases[] = {
        {"[GLOBAL_PARAMETERS]\r\nLEVEL1_LENGTH=4\r\n[KEY1]\r\nLevel_1_Codes=0102030405\r\n",
         "\r\nKEY1 Level 1 codes are longer than their slot of 4 bytes."},
        {"[GLOBAL_PARAMETERS]\r\nMACRO_LENGTH=10\r\nLEVEL1_LENGTH=8\r\n"
         "[KEY0]\r\nLevel_2_Codes=010203\r\n",
         "\r\nKEY0 Level 2 codes are longer than their slot of 2 bytes."},
        {"[GLOBAL_PARAMETERS]\r\nMACRO_LENGTH=255\r\n[KEY17]\r\nLevel_2_Codes=01\r\n",
         "\r\nKEY17 codes run past the key data block."},
        {"[SCREEN5]\r\nEnterAction=13\r\n", "\r\nSCREEN5 EnterAction 13 is not an action number."},
        {"[SCREEN1]\r\nbTimeoutEnable=1\r\nTimeOutAction=-2\r\n",
         "\r\nSCREEN1 TimeOutAction -2 is not an action number."},
    };
    for (const Case& k : cases) {
        testsupport::TempFolder files;
        RomImage rom;
        rom.advanced[0] = 0x77;
        testsupport::StringProgressLog log;
        EXPECT_EQ(ConvertRomFile(files.Write("bad.rom", k.text), rom, log),
                  RomConvertResult::kRefused);
        EXPECT_EQ(log.Text(), k.log);
        EXPECT_EQ(rom.advanced[0], 0x77);  // nothing of a refused file is kept
    }
    // A slot layout past the block is fine while no bytes land there.
    RomConverted c =
        ConvertRom("[GLOBAL_PARAMETERS]\r\nMACRO_LENGTH=255\r\n[KEY15]\r\nLevel_2_Codes=01\r\n");
    EXPECT_EQ(c.result, RomConvertResult::kOk);
    // Key 15's level 2 lands at 15 × 255 + 100 = 3925, inside the block, so the same slot layout
    // is accepted here.
    EXPECT_EQ(c.rom.keyData[15 * 255 + 100], 1);
}

// Values near the integer limits are combined without overflow and store the low byte of the
// 32-bit wrapped result.
TEST(ConvertRomFile, ValuesNearTheIntegerLimits) {
    struct Case {
        const char* lines;
        int offset;  // in the advanced block, or 1000 + offset in the NV block
        uint8_t expected;
    };
    const Case cases[] = {
        {"[ADVANCED_PARAMETERS]\r\nScreenEnable=1\r\nStartScreen=2147483647", 3, 0x3F},
        {"[SCREEN1]\r\nLedModes=2147483647", 2046, 0xC7},
        {"[SCREEN1]\r\nLedModes=-2147483648", 2046, 0x38},
        {"[GLOBAL_PARAMETERS]\r\nCardReader_Tracks=2147483647", 1017, 0xFD},
        {"[GLOBAL_PARAMETERS]\r\nCardReader_Tracks=-2147483648\r\nOperating_Mode=-1", 1017, 0xFF},
    };
    for (const Case& k : cases) {
        RomConverted c = ConvertRom(std::string(k.lines) + "\r\n");
        ASSERT_EQ(c.result, RomConvertResult::kOk) << k.lines;
        // The offset selects the block: from 2000 it is the screens block, from 1000 the NV block,
        // and below that the advanced block.
        const uint8_t got = k.offset >= 2000   ? c.rom.screens[k.offset - 2000]
                            : k.offset >= 1000 ? c.rom.nv[k.offset - 1000]
                                               : c.rom.advanced[k.offset];
        EXPECT_EQ(got, k.expected) << k.lines;
    }
}

// A file is refused when none of its sections is one of those named in the message. Unknown names
// such as SCREEN9 do not count, and the image is left untouched.
TEST(ConvertRomFile, FileWithoutRomSectionsFails) {
    const char* noSettings =
        "\r\nNo ROM settings found: the file has no ADVANCED_PARAMETERS, GLOBAL_PARAMETERS, "
        "KEY0 to KEY19 or SCREEN1 to SCREEN8 section.";
    // The binary text is given an explicit length of 8, so its leading zero byte is kept.
    const std::string texts[] = {"", "[SCREEN9]\r\nTextLine1=%x%\r\n",
                                 std::string("\0\x01\x02junk\xff", 8)};
    for (const std::string& text : texts) {
        testsupport::TempFolder files;
        RomImage rom;
        rom.advanced[0] = 0x77;
        testsupport::StringProgressLog log;
        EXPECT_EQ(ConvertRomFile(files.Write("junk.rom", text), rom, log),
                  RomConvertResult::kNoSettings);
        EXPECT_EQ(log.Text(), noSettings);
        EXPECT_EQ(rom.advanced[0], 0x77);
    }
    // A mark in front of the first section no longer hides it.
    RomConverted c = ConvertRom("\xEF\xBB\xBF[ADVANCED_PARAMETERS]\r\nLcdSize=16\r\n");
    // With the byte-order mark skipped, LcdSize=16 reaches byte 9 of the advanced block.
    ASSERT_EQ(c.result, RomConvertResult::kOk);
    EXPECT_EQ(c.rom.advanced[9], 16);
}

TEST(ConvertRomFile, MissingFile) {
    testsupport::TempFolder files;
    RomImage rom;
    testsupport::StringProgressLog log;
    // A missing file gives kMissing.
    EXPECT_EQ(ConvertRomFile(files.File("none.rom"), rom, log), RomConvertResult::kMissing);
}

}  // namespace
}  // namespace loader
