// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/upgrade_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include "loader/files/bit_permutation.h"
#include "loader/files/device_file_reader.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"
#include "upgrade_test_records.h"

namespace loader {
namespace {

using test::HexRecord;
using test::kEndRecord;

// The mapping must undo cleanly, keep the count of set bits, send no two bytes to the same value
// and move at least one byte.
TEST(UpgradeBitPermutation, IsABitPermutationWithItsInverse) {
    bool identity = true;
    std::vector<bool> seen(256, false);
    for (int b = 0; b < 256; ++b) {
        const uint8_t p = PermuteUpgradeByte(static_cast<uint8_t>(b));
        EXPECT_EQ(UnpermuteUpgradeByte(p), b);
        EXPECT_EQ(std::popcount(p), std::popcount(static_cast<unsigned>(b)));
        EXPECT_FALSE(seen[p]);
        seen[p] = true;
        identity = identity && p == b;
    }
    EXPECT_FALSE(identity);
}

struct UpgCase {
    const char* name;
    std::string content;
    UpgradeReadResult result;
    std::string log;
    uint8_t version = 0;  // as left by the read (the caller clears it first)
    bool needsNewBootloader = false;
};

const std::string kTitle = "Keypad firmware 6.2\r\n";
// The reader logs the title line after CR LF and three dots.
const std::string kTitleLog = "\r\n...Keypad firmware 6.2\r\n";
// 64000 x 255 = 16,320,000, whose low 16 bits are 0x0600, so this line fits a file with no data
// records.
const std::string kAllFf = "Checksum = 0x0600\r\n";  // 64000 x 0xFF

// Image checksums are 16-bit sums over the counted range. In the short image, 0x7FFF bytes of 0xFF
// sum to 0x7F01 mod 0x10000, and adding 0x5A gives 0x7F5B. In the full image, 63999 bytes of 0xFF
// sum to 0x0501, and adding 0x62 gives 0x0563.
std::vector<UpgCase> Cases() {
    // 128 characters is more than the reader keeps: the log shows only the first 127, and the
    // checksum line is then not found.
    const std::string longTitle(128, 'T');
    // The version stays 0 when a record error stops the read but is 0xFF when only the image
    // checksum fails. needsNewBootloader turns on once data reaches 0x7E00, as the 0x7DFF and
    // 0x7E00 cases show.
    return {
        {"no data", kTitle + kAllFf + kEndRecord, UpgradeReadResult::kOk, kTitleLog, 0xFF},
        // Version 0x5A: only 0 to 0x7FFF count, so data at 0x9000 does not.
        {"short image, lower case, no blanks",
         kTitle + "Checksum=0x7f5b" + HexRecord(0x3FFF, {UnpermuteUpgradeByte(0x5A)}) +
             HexRecord(0x9000, {0x00}) + kEndRecord,
         UpgradeReadResult::kOk, kTitleLog, 0x5A, true},
        {"full image",
         kTitle + "Checksum =\t0x0563\r\n" + HexRecord(0x3FFF, {UnpermuteUpgradeByte(0x62)}) +
             kEndRecord,
         UpgradeReadResult::kOk, kTitleLog, 0x62},
        {"image checksum wrong", kTitle + "Checksum = 0x0601\r\n" + kEndRecord,
         UpgradeReadResult::kImageChecksumWrong, kTitleLog, 0xFF},
        {"0x7DFF", kTitle + kAllFf + HexRecord(0x7DFF, {0xFF}) + kEndRecord, UpgradeReadResult::kOk,
         kTitleLog, 0xFF},
        {"0x7E00", kTitle + kAllFf + HexRecord(0x7E00, {0xFF}) + kEndRecord, UpgradeReadResult::kOk,
         kTitleLog, 0xFF, true},
        {"last address", kTitle + kAllFf + HexRecord(0xF9FF, {0xFF}) + kEndRecord,
         UpgradeReadResult::kOk, kTitleLog, 0xFF, true},
        {"below 0x1000", kTitle + kAllFf + HexRecord(0x0FFF, {0xFF}) + kEndRecord,
         UpgradeReadResult::kAddressOutOfRange, kTitleLog},
        {"at 0xFA00", kTitle + kAllFf + HexRecord(0xFA00, {0xFF}) + kEndRecord,
         UpgradeReadResult::kAddressOutOfRange, kTitleLog},
        {"runs past 0xF9FF",
         kTitle + kAllFf + HexRecord(0xF9F8, std::vector<uint8_t>(16, 0)) + kEndRecord,
         UpgradeReadResult::kRecordRunsPastEnd,
         kTitleLog + "\r\nRecord at 0xF9F8 runs past 0xF9FF.", 0, true},
        {"record checksum", kTitle + kAllFf + HexRecord(0x1000, {1, 2}, 0, 1) + kEndRecord,
         UpgradeReadResult::kRecordChecksum, kTitleLog},
        {"type 02", kTitle + kAllFf + HexRecord(0, {0, 0}, 2) + kEndRecord,
         UpgradeReadResult::kRecordType, kTitleLog},
        {"type 04", kTitle + kAllFf + HexRecord(0, {0, 0}, 4) + kEndRecord,
         UpgradeReadResult::kRecordType, kTitleLog},
        {"end record with data", kTitle + kAllFf + HexRecord(0, {0xAA, 0xBB}, 1),
         UpgradeReadResult::kOk, kTitleLog, 0xFF},
        {"no end record", kTitle + kAllFf + HexRecord(0x1000, {0xFF}),
         UpgradeReadResult::kNoEndRecord, kTitleLog},
        {"file ends inside a record", kTitle + kAllFf + ":0210000", UpgradeReadResult::kNoEndRecord,
         kTitleLog},
        {"title only", kTitle, UpgradeReadResult::kNoEndRecord, kTitleLog},
        {"empty file", "", UpgradeReadResult::kNoEndRecord, ""},
        {"title too long", longTitle + "\r\n" + kAllFf + kEndRecord, UpgradeReadResult::kNoChecksum,
         "\r\n..." + longTitle.substr(0, 127) + "\r\nError reading file checksum"},
        {"no checksum value", kTitle + "Checksum = 0xZZ\r\n" + kEndRecord,
         UpgradeReadResult::kNoChecksum, kTitleLog + "\r\nError reading file checksum"},
    };
}

// A bad image is -1 whatever made it bad; a file that cannot be opened shares 2 with one
// without a checksum line.
TEST(ReadUpgradeFile, ResultNumbers) {
    const std::pair<UpgradeReadResult, int> cases[] = {
        {UpgradeReadResult::kOk, 0},
        {UpgradeReadResult::kMissing, 1},
        {UpgradeReadResult::kCannotOpen, 2},
        {UpgradeReadResult::kNoChecksum, 2},
        {UpgradeReadResult::kNoEndRecord, 3},
        {UpgradeReadResult::kRecordChecksum, 4},
        {UpgradeReadResult::kRecordType, 5},
        {UpgradeReadResult::kAddressOutOfRange, -1},
        {UpgradeReadResult::kRecordRunsPastEnd, -1},
        {UpgradeReadResult::kImageChecksumWrong, -1},
    };
    for (const auto& [result, number] : cases) {
        EXPECT_EQ(ErrorNumber(result), number);
        // Converting to DeviceFileResult must leave the number unchanged.
        EXPECT_EQ(ErrorNumber(DeviceFileResult(result)), number);
    }
}

TEST(ReadUpgradeFile, RecordsChecksumsAndResults) {
    for (const UpgCase& c : Cases()) {
        testsupport::TempFolder files;
        // A new image and folder per case, so no version or file from an earlier case carries
        // over.
        UpgradeImage upgrade;
        upgrade.needsNewBootloader = true;  // cleared by every read
        testsupport::StringProgressLog log;
        EXPECT_EQ(ReadUpgradeFile(files.Write("fw.upg", c.content), upgrade, log), c.result)
            << c.name;
        EXPECT_EQ(log.Text(), c.log) << c.name;
        EXPECT_EQ(upgrade.version, c.version) << c.name;
        EXPECT_EQ(upgrade.needsNewBootloader, c.needsNewBootloader) << c.name;
    }
}

TEST(ReadUpgradeFile, FillsTheFlashImage) {
    testsupport::TempFolder files;
    UpgradeImage upgrade;
    // Zeroing first shows that the reader itself fills every address without data with 0xFF.
    upgrade.flash.fill(0);
    testsupport::StringProgressLog log;
    ReadUpgradeFile(files.Write("fw.upg", kTitle + kAllFf + HexRecord(0x1000, {1, 2, 3}) +
                                              HexRecord(0xF9FE, {4, 5}) + kEndRecord),
                    upgrade, log);
    EXPECT_EQ(upgrade.flash[0x0FFF], 0xFF);
    EXPECT_EQ(upgrade.flash[0x1000], 1);
    EXPECT_EQ(upgrade.flash[0x1002], 3);
    EXPECT_EQ(upgrade.flash[0x1003], 0xFF);
    // 0xF9FE and 0xF9FF are the last two addresses, so a record may end exactly at the top.
    EXPECT_EQ(upgrade.flash[0xF9FF], 5);
    // Only the five data bytes differ from 0xFF, since none of them is 0xFF.
    EXPECT_EQ(std::count(upgrade.flash.begin(), upgrade.flash.end(), 0xFF), kFlashImageSize - 5);
}

TEST(ReadUpgradeFile, MissingAndUnreadableFiles) {
    testsupport::TempFolder files;
    UpgradeImage upgrade;
    testsupport::StringProgressLog log;
    EXPECT_EQ(ReadUpgradeFile(files.File("none.upg"), upgrade, log), UpgradeReadResult::kMissing);
    // The folder path itself is a directory, which gives kCannotOpen. Unlike the scanner reader,
    // neither failure writes to the log.
    EXPECT_EQ(ReadUpgradeFile(files.Path().string(), upgrade, log), UpgradeReadResult::kCannotOpen);
    EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace loader
