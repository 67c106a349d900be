// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/ckd_file_converter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/loader_files/user_image_bytes.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"

namespace loader {
namespace {

// Holds everything a conversion produces, so that one call gives each test its result, image and
// log text.
struct CkdConverted {
    CkdConvertResult result;
    UserImage image;
    std::string log;
};

// Writes the text to a new temporary folder, converts it into a default-constructed image, and
// captures whatever the converter logged.
CkdConverted ConvertCkd(const std::string& text) {
    testsupport::TempFolder files;
    CkdConverted out;
    testsupport::StringProgressLog log;
    out.result = ConvertCkdFile(files.Write("defs.ckd", text), out.image, log);
    out.log = log.Text();
    return out;
}

// Repeats one two-digit hex pair, so Pairs(99) gives 198 characters that stand for 99 code bytes.
std::string Pairs(int count, const char* pair = "a5") {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += pair;
    }
    return text;
}

// A file with only an empty GLOBAL_PARAMETERS section gives the default image: a 28-byte header
// and 20 key records of 8 bytes each, 28 + 160 = 188 bytes.
TEST(ConvertCkdFile, EmptyGlobalSectionGivesTheDefaultImage) {
    std::vector<uint8_t> expected = {64, 1,  25, 200, 100, 255, 255, 255, 255, 2, 10,  0, 49, 3,
                                     8,  64, 0,  0,   13,  13,  0,   0,   0,   0, 255, 0, 0,  1};
    // In each default key record, the key number i is the third and the sixth byte.
    for (uint8_t i = 0; i < 20; ++i) {
        expected.insert(expected.end(), {64, 2, i, 0, 0, i, 0, 0});
    }
    CkdConverted c = ConvertCkd("; nothing here\r\n[Global_Parameters]\r\n");
    ASSERT_EQ(c.result, CkdConvertResult::kOk);
    EXPECT_EQ(c.image.length, 188);
    EXPECT_EQ(UserImageBytes(c.image), expected);
    // A successful conversion writes nothing to the log.
    EXPECT_EQ(c.log, "");
}

// The section name is written in lower case, so section names are matched whatever their case.
TEST(ConvertCkdFile, GlobalParametersAndLevelKeys) {
    CkdConverted c = ConvertCkd(
        "[global_parameters]\r\nKey_Click=31\r\nCharacter_Pacing=5\r\nLED_Function=7\r\n"
        "Command_Prefix=35\r\nXon_Character=17\r\nXoff_Character=19\r\nCDC_Serial_No=12345\r\n"
        "MACRO_LENGTH=300\r\n"
        "[KEY1]\r\nKeyType=2\r\n[KEY4]\r\nKeyType=2\r\n[KEY6]\r\nKeyType=2\r\n"
        "[KEY2]\r\nKeyType=1\r\n[KEY3]\r\nKeyType=3\r\n[KEY5]\r\nKeyType=3\r\n"
        "[KEY20]\r\nKeyType=1\r\nLevel_1_Codes=41\r\n");
    ASSERT_EQ(c.result, CkdConvertResult::kOk);
    const auto& d = c.image.data;
    EXPECT_EQ(d[0], 64);  // the record lead stays 64 whatever the prefix
    // 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_EQ(d[3], 44);  // 300, low byte
    EXPECT_EQ(d[5], 1);   // toggle keys: the first two, the third is ignored
    EXPECT_EQ(d[6], 4);
    EXPECT_EQ(d[7], 2);    // shift keys
    EXPECT_EQ(d[8], 255);  // keys 20 and above are not converted
    // Key_Click=31 is halved with integer division to 15, and Character_Pacing=5 to 2.
    EXPECT_EQ(d[10], 15);  // halved
    EXPECT_EQ(d[11], 2);
    EXPECT_EQ(d[12], 7);  // as read
    EXPECT_EQ(d[15], 35);
    EXPECT_EQ(d[16], 17);
    EXPECT_EQ(d[17], 19);
    // Keys 3 and 5 have KeyType=3; the lower one, 3, is stored here.
    EXPECT_EQ(d[24], 3);  // first line-edit key
    EXPECT_EQ(d[26], 0x99);
    EXPECT_EQ(d[27], 0x99);
    // The length stays 188 because only KEY20 has codes, and it is not converted, so every key
    // record keeps its 8 bytes.
    EXPECT_EQ(c.image.length, 188);
}

// The card-reader settings shared by every case go into bytes 18 to 23. Only CardReader_Type and
// the enable flags differ from case to case, and they decide which of those settings are copied.
TEST(ConvertCkdFile, CardReaderTypes) {
    struct Case {
        const char* keys;
        std::vector<uint8_t> offsets18to23;  // 18, 19, 20, 21, 22, 23
    };
    const std::string common =
        "Operating_Mode=2\r\nCardReader_Tracks=5\r\nCardReader_StartCharacter=37\r\n"
        "CardReader_EndCharacter=63\r\nCardReader_StartSentinel=59\r\n"
        "CardReader_EndSentinel=61\r\nCardReader_FieldSeparator=44\r\n"
        "CardReader_BadSwipe=69\r\nLineEdit_TailCharacter=10\r\nKey_Click=40\r\n";
    // Types 0 and the unknown 7 give the same plain result. Types 1 and 3 copy the start and end
    // characters only when their enable key is present with a non-zero value, such as 5. Type 2
    // copies the sentinels, the field separator and the bad-swipe character.
    const Case cases[] = {
        {"CardReader_Type=0", {2, 10, 0, 0, 0, 0}},
        {"CardReader_Type=1", {22, 10, 0, 0, 0, 0}},
        {"CardReader_Type=1\r\nCardReader_StartCharacterEnable=1", {22, 10, 37, 0, 0, 0}},
        {"CardReader_Type=3\r\nCardReader_StartCharacterEnable=5\r\n"
         "CardReader_EndCharacterEnable=1",
         {22, 10, 37, 63, 0, 0}},
        {"CardReader_Type=2", {22, 10, 59, 61, 44, 69}},
        {"CardReader_Type=7", {2, 10, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        CkdConverted c = ConvertCkd("[GLOBAL_PARAMETERS]\r\n" + common + k.keys + "\r\n");
        ASSERT_EQ(c.result, CkdConvertResult::kOk) << k.keys;
        std::vector<uint8_t> got(c.image.data.begin() + 18, c.image.data.begin() + 24);
        EXPECT_EQ(got, k.offsets18to23) << k.keys;
        // Key_Click=40 is halved to 20 in every case, whatever the card-reader type.
        EXPECT_EQ(c.image.data[10], 20) << k.keys;
    }
}

// Each case converts a file with only a KEY0 section and compares key 0's record, which starts at
// byte 28, right after the header.
TEST(ConvertCkdFile, KeyRecordsAndLevelBlocks) {
    struct Case {
        const char* name;
        std::string keyLines;
        std::vector<uint8_t> record;  // key 0's record
    };
    // Both long records carry 100 in their seventh byte. The 99-code record ends with two zero
    // bytes and the 100-code record with one, so these cases fix the layout at the edge of 100
    // codes.
    std::vector<uint8_t> ninetyNine = {64, 2, 0, 0, 1, 0, 100};
    ninetyNine.insert(ninetyNine.end(), 99, 0xA5);
    ninetyNine.insert(ninetyNine.end(), {0, 0});
    std::vector<uint8_t> hundred = {64, 2, 0, 0, 1, 0, 100};
    hundred.insert(hundred.end(), 100, 0xA5);
    hundred.push_back(0);
    const Case cases[] = {
        {"cases and odd digit",
         "Level_1_Codes=f01C\r\nLevel_2_Codes=F01c7",
         {64, 2, 0, 0x01, 0x01, 0, 3, 0xF0, 0x1C, 0, 3, 0xF0, 0x1C, 0}},
        {"auto-repeat without codes",
         "L1_AutoRepeat=1\r\nL2_SendLineEditKeyASAP=9",
         {64, 2, 0, 0x04, 0x02, 0, 0, 0}},
        {"all flags",
         "L1_AutoRepeat=1\r\nL1_SendLineEditKeyASAP=1\r\nLevel_1_Codes=41",
         {64, 2, 0, 0, 0x07, 0, 2, 0x41, 0, 0}},
        {"99 bytes", "Level_1_Codes=" + Pairs(99), ninetyNine},
        {"100 bytes", "Level_1_Codes=" + Pairs(100), hundred},
    };
    for (const Case& k : cases) {
        CkdConverted c = ConvertCkd("[KEY0]\r\n" + k.keyLines + "\r\n");
        ASSERT_EQ(c.result, CkdConvertResult::kOk) << k.name;
        std::vector<uint8_t> got(c.image.data.begin() + 28,
                                 c.image.data.begin() + 28 + k.record.size());
        EXPECT_EQ(got, k.record) << k.name;
        // Key 0's default record of 8 bytes is replaced by the expected record. For "all flags",
        // 188 - 8 + 10 gives a length of 190.
        EXPECT_EQ(c.image.length, 188 - 8 + static_cast<int>(k.record.size())) << k.name;
        // The next byte must be 64, the first byte of key 1's record, so nothing is left between
        // the two records.
        EXPECT_EQ(c.image.data[28 + k.record.size()], 64) << k.name;  // key 1 follows
    }
}

// Two cases are refused: one level with more than 255 bytes, and a whole definition larger than
// 8192 bytes. A refused conversion must leave the caller's image as it was.
TEST(ConvertCkdFile, RefusesWhatTheImageCannotHold) {
    std::string tooLong = "[KEY2]\r\nLevel_2_Codes=" + Pairs(256) + "\r\n";
    std::string full;  // 20 keys of 2 x 255 bytes: 28 + 20 x 518 bytes
    // Twenty full keys come to 28 + 20 × 518 = 10388 bytes, over the 8192 limit.
    for (int k = 0; k < 20; ++k) {
        full += "[KEY" + std::to_string(k) + "]\r\nLevel_1_Codes=" + Pairs(255) +
                "\r\nLevel_2_Codes=" + Pairs(255) + "\r\n";
    }
    struct Case {
        std::string text;
        const char* log;
    };
    const Case cases[] = {
        {tooLong, "\r\nKEY2 Level 2 has more than 255 bytes."},
        {full, "\r\nThe definition does not fit in 8192 bytes."},
    };
    for (const Case& k : cases) {
        testsupport::TempFolder files;
        UserImage image;
        // The length and first byte are set beforehand so that any write by a refused conversion
        // would show.
        image.length = 5;
        image.data[0] = 0x77;
        testsupport::StringProgressLog log;
        EXPECT_EQ(ConvertCkdFile(files.Write("big.ckd", k.text), image, log),
                  CkdConvertResult::kTooLarge);
        EXPECT_EQ(log.Text(), k.log);
        // The refusal is logged with one call, and only once.
        EXPECT_EQ(log.Calls(), 1);
        EXPECT_EQ(image.length, 5);
        EXPECT_EQ(image.data[0], 0x77);
    }
    // 255 bytes in both levels of the first 15 keys still fit.
    std::string fits;
    // Fifteen full keys come to 28 + 15 × 518 = 7798 bytes, plus five default records of 8 bytes,
    // giving 7838. Sixteen would come to 28 + 16 × 518 + 4 × 8 = 8348 bytes, over the limit.
    for (int k = 0; k < 15; ++k) {
        fits += "[KEY" + std::to_string(k) + "]\r\nLevel_1_Codes=" + Pairs(255) +
                "\r\nLevel_2_Codes=" + Pairs(255) + "\r\n";
    }
    CkdConverted c = ConvertCkd(fits);
    EXPECT_EQ(c.result, CkdConvertResult::kOk);
    EXPECT_EQ(c.image.length, 28 + 15 * 518 + 5 * 8);
}

// A file in which no definition is found would otherwise download the default image over
// the keypad's definition.
TEST(ConvertCkdFile, FileWithoutDefinitionSectionsFails) {
    const std::string noDefinition =
        "\r\nNo key definition found: the file has no GLOBAL_PARAMETERS or KEY0 to KEY19 "
        "section.";
    const std::string utf16 =
        "\r\nThe file is saved as UTF-16 text; save it as UTF-8 or ANSI and try again.";
    // A byte-order mark followed by each character with a zero byte after it: a UTF-16 file that
    // does contain a KEY0 section, which must get its own message.
    std::string utf16Definition = "\xFF\xFE";
    for (char c : std::string("[KEY0]\r\nLevel_1_Codes=41\r\n")) {
        utf16Definition += {c, '\0'};
    }
    struct Case {
        std::string text;
        std::string log;
    };
    // The cases are an empty file, binary bytes whose explicit length of 12 keeps the embedded
    // zero bytes, plain text without brackets, and a file whose only sections are KEY20 and an
    // unknown one.
    const Case cases[] = {
        {"", noDefinition},
        {std::string("\x7f"
                     "ELF\x02\x01\0\0[\x90\xff]",
                     12),
         noDefinition},
        {"Just some notes.\nKEY0=41\n", noDefinition},
        {"[KEY20]\r\nLevel_1_Codes=41\r\n[Settings]\r\nx=1\r\n", noDefinition},
        {utf16Definition, utf16},
    };
    for (const Case& k : cases) {
        testsupport::TempFolder files;
        UserImage image;
        image.length = 5;
        testsupport::StringProgressLog log;
        EXPECT_EQ(ConvertCkdFile(files.Write("junk.ckd", k.text), image, log),
                  CkdConvertResult::kNoDefinition)
            << k.text;
        EXPECT_EQ(log.Text(), k.log) << k.text;
        // The image length stays 5, so a file with no definition never replaces the image.
        EXPECT_EQ(image.length, 5);
    }
}

// A UTF-8 byte-order mark before the first section, or CR-only line ends, must not hide that
// section. Byte 9 shows that Key_Roll_Over was read.
TEST(ConvertCkdFile, ByteOrderMarkAndCrLineEndsKeepTheFirstSection) {
    for (const char* text : {"\xEF\xBB\xBF[GLOBAL_PARAMETERS]\r\nKey_Roll_Over=5\r\n",
                             "[GLOBAL_PARAMETERS]\rKey_Roll_Over=5\r[KEY0]\rLevel_1_Codes=41\r"}) {
        CkdConverted c = ConvertCkd(text);
        ASSERT_EQ(c.result, CkdConvertResult::kOk) << text;
        EXPECT_EQ(c.image.data[9], 5) << text;
    }
    // With CR-only line ends, the KEY0 section after the global one is still read. Byte 35 is 28 +
    // 7, where key 0's first code lands, as the "all flags" record above shows.
    EXPECT_EQ(ConvertCkd("[GLOBAL_PARAMETERS]\rX=1\r[KEY0]\rLevel_1_Codes=41\r").image.data[35],
              0x41);
}

// A missing file gives kMissing and writes nothing to the log.
TEST(ConvertCkdFile, MissingFile) {
    testsupport::TempFolder files;
    UserImage image;
    testsupport::StringProgressLog log;
    EXPECT_EQ(ConvertCkdFile(files.File("none.ckd"), image, log), CkdConvertResult::kMissing);
    EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace loader
