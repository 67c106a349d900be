// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/upgrade_file_writer.h"

#include <gtest/gtest.h>

#include "loader/files/bit_permutation.h"
#include "loader/files/upgrade_file_reader.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"
#include "upgrade_test_records.h"

namespace loader {
namespace {

using test::HexRecord;
using test::kEndRecord;

// Parses the text and fails the current test with the parser's message if the text is refused.
FirmwareImage Parse(const std::string& text) {
    FirmwareImage image;
    std::string error;
    EXPECT_TRUE(ParseFirmwareHex(text, image, error)) << error;
    return image;
}

// Firmware with the version byte at 0x3FFF and one byte at 0x9000.
std::string Firmware(uint8_t version, uint8_t high) {
    // Forty code bytes 0, 7, 14 and so on, wrapping at 256, split into two records so the one at
    // 0x1014 starts right after the 20 bytes at 0x1000.
    std::vector<uint8_t> code(40);
    for (size_t i = 0; i < code.size(); ++i) {
        code[i] = static_cast<uint8_t>(i * 7);
    }
    return HexRecord(0x1000, {code.begin(), code.begin() + 20}) +
           HexRecord(0x1014, {code.begin() + 20, code.end()}) + HexRecord(0x3FFF, {version}) +
           HexRecord(0x9000, {high}) + kEndRecord;
}

struct ReadBack {
    UpgradeReadResult result;
    UpgradeImage upgrade;
    std::string log;
};

ReadBack Read(const std::string& upgText) {
    testsupport::TempFolder files;
    ReadBack out;
    testsupport::StringProgressLog log;
    out.result = ReadUpgradeFile(files.Write("fw.upg", upgText), out.upgrade, log);
    out.log = log.Text();
    return out;
}

TEST(BuildUpgradeFile, ReadsBackWithVersionFlagAndImage) {
    const FirmwareImage firmware = Parse(Firmware(0x62, 0x11));
    const std::string upg = BuildUpgradeFile(firmware, "Firmware 6.2");
    ReadBack r = Read(upg);
    ASSERT_EQ(r.result, UpgradeReadResult::kOk);
    EXPECT_EQ(r.log, "\r\n...Firmware 6.2\r\n");
    EXPECT_EQ(r.upgrade.version, 0x62);
    EXPECT_TRUE(r.upgrade.needsNewBootloader);
    // Every flash address is checked: PermuteUpgradeByte must turn each stored byte back into the
    // firmware byte, or into 0xFF where the firmware has no data.
    for (int a = 0; a < kFlashImageSize; ++a) {
        const uint8_t plain = firmware.present.test(a) ? firmware.data[a] : 0xFF;
        ASSERT_EQ(PermuteUpgradeByte(r.upgrade.flash[a]), plain) << a;
    }
    // "Firmware 6.2\r\n" is 14 characters and "Checksum = 0x" is 13, so the four checksum digits
    // start at offset 27. The CR LF and the first record's ":10" (16 data bytes) fill the text up
    // to 36.
    EXPECT_EQ(upg.substr(0, 36), "Firmware 6.2\r\nChecksum = 0x" + upg.substr(27, 4) + "\r\n:10");
}

TEST(BuildUpgradeFile, OneChangedByteIsFound) {
    const std::string upg = BuildUpgradeFile(Parse(Firmware(0x62, 0x11)), "T");
    const size_t record = upg.find(':');
    std::string dataByte = upg;
    // Index 10 is the second hex digit of the first data byte, after ':' and eight digits of
    // count, address and type, so the record checksum no longer matches.
    dataByte[record + 10] = dataByte[record + 10] == '0' ? '1' : '0';
    EXPECT_EQ(Read(dataByte).result, UpgradeReadResult::kRecordChecksum);
    std::string checksum = upg;
    // Five past the "0x" is the last of the four checksum digits.
    const size_t digit = checksum.find("0x") + 5;
    checksum[digit] = checksum[digit] == '0' ? '1' : '0';
    EXPECT_EQ(Read(checksum).result, UpgradeReadResult::kImageChecksumWrong);
}

TEST(BuildUpgradeFile, OldVersionsSumOnlyUpTo0x7FFF) {
    const std::string a = BuildUpgradeFile(Parse(Firmware(0x56, 0x11)), "T");
    const std::string b = BuildUpgradeFile(Parse(Firmware(0x56, 0x22)), "T");
    // With version 0x56 the byte at 0x9000 lies outside the summed range, so both headers match
    // and the file with 0x22 still reads back. With 0x60 that byte counts, and the first 20
    // characters, which hold the checksum, differ.
    EXPECT_EQ(a.substr(0, a.find(':')), b.substr(0, b.find(':')));
    EXPECT_EQ(Read(b).result, UpgradeReadResult::kOk);
    EXPECT_NE(BuildUpgradeFile(Parse(Firmware(0x60, 0x11)), "T").substr(0, 20),
              BuildUpgradeFile(Parse(Firmware(0x60, 0x22)), "T").substr(0, 20));
}

TEST(ParseFirmwareHex, RefusesWhatCannotBePacked) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {HexRecord(0x0FFF, {1}) + kEndRecord,
         "line 1: data at 0x0FFF lies outside 0x1000 to 0xF9FF"},
        {HexRecord(0x1000, {1}) + HexRecord(0xF9F8, std::vector<uint8_t>(16, 1)) + kEndRecord,
         "line 2: data at 0xF9F8 lies outside 0x1000 to 0xF9FF"},
        {HexRecord(0x1000, {1}, 0, 1) + kEndRecord, "line 1: record checksum wrong"},
        {HexRecord(0x1000, {1}), "no end record"},
        {HexRecord(0, {0, 1}, 4) + kEndRecord, "line 1: data above 0xFFFF (extended address)"},
        {HexRecord(0, {0}, 6) + kEndRecord, "line 1: unsupported record type 6"},
        {"\r\n:0110000001ZZ\r\n" + kEndRecord, "line 2: not an Intel HEX record"},
        {":02100000AA\r\n" + kEndRecord, "line 1: not an Intel HEX record"},
    };
    // Line numbers count every line, including the empty one before the bad record. A record whose
    // count says 2 but holds one data byte also fails as not a record, and a record running past
    // 0xF9FF gets the same out-of-range text.
    for (const Case& c : cases) {
        FirmwareImage image;
        std::string error;
        EXPECT_FALSE(ParseFirmwareHex(c.text, image, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Zero extended addresses and start addresses are harmless; LF line ends are fine.
    FirmwareImage image = Parse(HexRecord(0, {0, 0}, 4) + HexRecord(0, {0, 0, 0x10, 0}, 5) +
                                ":0110000042AD\n" + kEndRecord);
    EXPECT_EQ(image.data[0x1000], 0x42);
    EXPECT_EQ(image.present.count(), 1u);
}

TEST(UpgradeTitleProblem, OneLineThatTheReaderTakesWhole) {
    // 125 characters is the longest title allowed, and a title must be a single line.
    EXPECT_FALSE(UpgradeTitleProblem(std::string(125, 'x')));
    EXPECT_FALSE(UpgradeTitleProblem(""));
    EXPECT_TRUE(UpgradeTitleProblem(std::string(126, 'x')));
    EXPECT_TRUE(UpgradeTitleProblem("two\nlines"));
    // The longest title still reads back.
    const std::string upg = BuildUpgradeFile(Parse(Firmware(0x62, 0)), std::string(125, 'x'));
    EXPECT_EQ(Read(upg).result, UpgradeReadResult::kOk);
}

}  // namespace
}  // namespace loader
