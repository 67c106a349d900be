// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/download_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/profile_file.h"
#include "editor/files/definition_file.h"
#include "editor/model/macro_entry.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;
using Bytes = std::vector<uint8_t>;

// Selects the key and level, then inserts count bytes through one shared position. The tests read
// them back in insertion order as the digits '0' to '9' repeating, so count 12 gives
// "012345678901". A failed ASSERT_TRUE returns from this helper only, not from the calling test.
void FillBytes(TKeypadClass& model, int key, int level, int count) {
    model.SetKey(static_cast<uint8_t>(key));
    model.SetLevel(static_cast<uint8_t>(level));
    int32_t position = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(model.InsertByte(position, 0x30 + i % 10));
    }
}

// The key record of key k, which follows the global record and the records before it.
Bytes KeyRecord(const Bytes& image, int key) {
    // The global record takes the first 28 bytes of the image, so the record of key 0 starts at
    // offset 28.
    size_t at = 28;
    // The loop has no bound of its own. image.at throws if the walk runs past the end, so a key
    // beyond the last record fails loudly.
    for (int k = 0;; ++k) {
        // Every key record has a 6-byte header before its two level blocks.
        size_t end = at + 6;
        // A level block is its length byte and that many bytes (the closing 0 is counted).
        for (int level = 0; level < 2; ++level) {
            // An empty level adds just its zero length byte, so an empty key record is 6 + 1 + 1 =
            // 8 bytes, as the empty-image test expects.
            end += image.at(end) + 1u;
        }
        if (k == key) {
            return Bytes(image.begin() + static_cast<long>(at),
                         image.begin() + static_cast<long>(end));
        }
        at = end;
    }
}

TEST(DownloadFile, EmptyDefinitionImageAndFile) {
    TempFolder folder;
    TKeypadClass model;
    model.ComputeLevelSwitchSlots();
    const Bytes image = BuildUserImage(model);
    const Bytes globals = {64, 1,  25, 200, 100, 128, 128, 128, 128, 2, 255, 1, 0,    3,
                           8,  64, 0,  0,   0,   0,   0,   0,   0,   0, 0,   0, 0x00, 0x01};
    // After the 28-byte global record, 220 - 28 = 192 bytes remain, at 8 bytes per empty key
    // record.
    ASSERT_EQ(image.size(), 220u);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 28), globals);
    for (int k = 0; k < kKeyCount; ++k) {
        const auto b = static_cast<uint8_t>(k);
        // An empty key record carries the key number twice, at bytes 2 and 5, and both level
        // lengths are zero.
        EXPECT_EQ(Bytes(image.begin() + 28 + 8 * k, image.begin() + 36 + 8 * k),
                  (Bytes{64, 2, b, 0, 0, b, 0, 0}))
            << k;
    }

    const std::string path = folder.File("empty.hex");
    ASSERT_TRUE(ExportDownloadFile(model, path, "").Ok());
    const std::string text = ReadText(path);
    // Each byte becomes one line: a quote, two hex digits, a quote, CR and LF. That is 6
    // characters, so 220 bytes give 1320.
    ASSERT_EQ(text.size(), 1320u);
    std::string expected;
    for (uint8_t b : image) {
        WriteHexByte(expected, b);
    }
    EXPECT_EQ(text, expected);
    // The file opens with the first two global bytes, 64 and 1, written as upper-case hex.
    EXPECT_EQ(text.substr(0, 12), "\"40\"\r\n\"01\"\r\n");
}

TEST(DownloadFile, HexLinesAndPairs) {
    std::string out;
    for (int value : {10, 200, 0, 255}) {
        WriteHexByte(out, value);
    }
    EXPECT_EQ(out, "\"0A\"\r\n\"C8\"\r\n\"00\"\r\n\"FF\"\r\n");
    // HexPairValue accepts lower-case digits and reads only the first two characters, so "f0ff"
    // gives 0xF0.
    EXPECT_EQ(HexPairValue("4a"), 0x4A);
    EXPECT_EQ(HexPairValue("f0ff"), 0xF0);
    EXPECT_EQ(HexPairValue("0"), 0);
}

TEST(DownloadFile, LevelBlocksByLength) {
    struct Case {
        int count;
        uint8_t lengthByte;
        bool closingZero;
    };
    // The length byte counts the closing zero: 1 byte gives length 2, and 99 bytes give 100. At
    // 100 bytes the length stays 100 and no closing zero is written.
    for (const Case& c : {Case{1, 2, true}, Case{99, 100, true}, Case{100, 100, false}}) {
        TKeypadClass model;
        FillBytes(model, 4, 0, c.count);
        // Auto-repeat is set while level 0 is still selected. The next FillBytes call then moves
        // to level 1.
        model.SetCanAutoRepeat(true);
        FillBytes(model, 4, 1, 1);
        const Bytes record = KeyRecord(BuildUserImage(model), 4);
        // With macros on both levels and auto-repeat set, header bytes 3 and 4 read 1 and 3, where
        // the empty record has 0 and 0.
        EXPECT_EQ(Bytes(record.begin(), record.begin() + 6), (Bytes{64, 2, 4, 1, 3, 4})) << c.count;
        EXPECT_EQ(record[6], c.lengthByte) << c.count;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(record[7 + i], 0x30 + i % 10);
        }
        size_t at = 7 + static_cast<size_t>(c.count);
        if (c.closingZero) {
            EXPECT_EQ(record[at++], 0) << c.count;
        }
        // Level 1 holds the single byte '0', so its block is length 2, the byte, then the closing
        // zero.
        EXPECT_EQ(Bytes(record.begin() + static_cast<long>(at), record.end()), (Bytes{2, 0x30, 0}));
    }
}

TEST(DownloadFile, FlagsNeedAMacro) {
    TKeypadClass model;
    model.SetKey(1);
    model.SetLevel(0);
    model.SetCanAutoRepeat(true);  // auto-repeat on an empty level
    const Bytes record = KeyRecord(BuildUserImage(model), 1);
    // The record equals an empty key's record, so auto-repeat leaves no mark until the level holds
    // a macro.
    EXPECT_EQ(record, (Bytes{64, 2, 1, 0, 0, 1, 0, 0}));
}

TEST(DownloadFile, GlobalRecordFields) {
    TKeypadClass model;
    for (int key : {2, 5, 9}) {
        model.SetKey(static_cast<uint8_t>(key));
        model.SetKeytype(ktToggle);
    }
    model.ComputeLevelSwitchSlots();
    model.SetCharacterPacing(5);
    model.SetLEDBehavior(7);
    model.SetOpMode(32);
    model.SetCmdPrefix(0x7E);
    Bytes image = BuildUserImage(model);
    // With toggle keys 2, 5 and 9, bytes 5 and 6 become 2 and 9. Bytes 7 and 8 keep the empty
    // image's 128.
    EXPECT_EQ(Bytes(image.begin() + 5, image.begin() + 9), (Bytes{2, 9, 128, 128}));
    EXPECT_EQ(image[11], 2);
    EXPECT_EQ(image[12], 0);
    EXPECT_EQ(image[18], 32);
    EXPECT_EQ(image[0], 0x7E) << "records open with the model's prefix";
    EXPECT_EQ(image[28], 0x7E);
    // Byte 15 stays 64 even though the record prefix is 0x7E.
    EXPECT_EQ(image[15], 64) << "the device is told 64";

    struct Serial {
        int value;
        uint8_t high;
        uint8_t low;
    };
    // The serial is stored as four decimal digits, two per byte, so 1234 gives 0x12 0x34. Values
    // above 9999 are stored as 0x99 0x99, and negative values as 0x00 0x00.
    for (Serial s : {Serial{1234, 0x12, 0x34}, Serial{7, 0x00, 0x07}, Serial{9999, 0x99, 0x99},
                     Serial{12345, 0x99, 0x99}, Serial{-4, 0x00, 0x00}}) {
        model.SetCdcSerialNo(s.value);
        image = BuildUserImage(model);
        EXPECT_EQ(image[26], s.high) << s.value;
        EXPECT_EQ(image[27], s.low) << s.value;
    }
}

TEST(DownloadFile, CharacterEqualToPrefixIsSentEscaped) {
    TKeypadClass model;
    model.SetKey(0);
    int32_t position = 0;
    model.InsertByte(position, 64);
    const Bytes record = KeyRecord(BuildUserImage(model), 0);
    // A byte equal to the prefix is sent twice, so the level length is 3: two bytes plus the
    // closing zero. The empty level 1 adds a single 0.
    EXPECT_EQ(record, (Bytes{64, 2, 0, 0, 1, 0, 3, 0x40, 0x40, 0, 0}));
}

TEST(DownloadFile, DownloadPathReplacesTheLastThreeCharacters) {
    EXPECT_EQ(DownloadPathFor("/x/defs.ckd"), "/x/defs.hex");
    EXPECT_EQ(DownloadPathFor("/x/defs.CKD"), "/x/defs.hex");
    // Only the last three characters change, whatever they are, so "defs.macro" becomes
    // "defs.mahex". The "ab" case shows a path shorter than three characters becomes just "hex".
    EXPECT_EQ(DownloadPathFor("/x/defs.macro"), "/x/defs.mahex");
    EXPECT_EQ(DownloadPathFor("ab"), "hex");
}

TEST(DownloadFile, LoaderDelayIsUpdatedOnlyWhereAPortIsSet) {
    TempFolder folder;
    TKeypadClass model;
    model.SetDownloadDelay(42);
    const std::string hex = folder.File("d.hex");
    const std::string ini = folder.File("Kavlo.ini");

    const std::string withPort =
        "; port\r\n[Com Port Configuration]\r\nComPort=3\r\nDownloadDelay=10\r\nBaud=9600\r\n";
    WriteText(ini, withPort);
    ASSERT_TRUE(ExportDownloadFile(model, hex, ini).Ok());
    // Only the DownloadDelay value changes. The comment line, the other keys and the CRLF line
    // ends stay as they were.
    EXPECT_EQ(
        ReadText(ini),
        "; port\r\n[Com Port Configuration]\r\nComPort=3\r\nDownloadDelay=42\r\nBaud=9600\r\n");

    const std::string noPort =
        "[Com Port Configuration]\r\nDownloadDelay=10\r\n[Other]\r\nComPort=2\r\n";
    WriteText(ini, noPort);
    ASSERT_TRUE(ExportDownloadFile(model, hex, ini).Ok());
    // Here ComPort sits in another section, so the Com Port Configuration section counts as having
    // no port, and the file is left untouched.
    EXPECT_EQ(ReadText(ini), noPort);

    std::filesystem::remove(ini);
    ASSERT_TRUE(ExportDownloadFile(model, hex, ini).Ok());
    // A missing ini file is not created by the export.
    EXPECT_FALSE(std::filesystem::exists(ini));
}

// A hand-edited definition may hold any delay; the loader gets one it can use, and the user
// hears of it.
TEST(DownloadFile, LoaderDelayIsStoredWithinItsBounds) {
    TempFolder folder;
    const std::string hex = folder.File("d.hex");
    const std::string ini = folder.File("Kavlo.ini");
    // Delays are held to the range 0 to 1000. A value at the bound is kept with no warning, and
    // any value that has to be clamped adds a warning.
    const struct {
        int delay;
        const char* stored;
        bool warned;
    } cases[] = {{1000, "DownloadDelay=1000", false},
                 {2147483647, "DownloadDelay=1000", true},
                 {-5, "DownloadDelay=0", true}};
    for (const auto& c : cases) {
        TKeypadClass model;
        model.SetDownloadDelay(c.delay);
        WriteText(ini, "[Com Port Configuration]\r\nComPort=3\r\n");
        const FileResult result = ExportDownloadFile(model, hex, ini);
        ASSERT_TRUE(result.Ok()) << c.delay;
        EXPECT_NE(ReadText(ini).find(std::string(c.stored) + "\r\n"), std::string::npos) << c.delay;
        EXPECT_EQ(!result.warnings.empty(), c.warned) << c.delay;
    }
}

TEST(DownloadFile, RefusedWriteKeepsThePreviousFile) {
    TempFolder folder;
    TKeypadClass model;
    // The folder "no" does not exist, so the write fails, and the message names the path it tried.
    const FileResult result = ExportDownloadFile(model, folder.File("no/d.hex"), "");
    EXPECT_EQ(result.status, FileResult::kFailed);
    EXPECT_NE(result.message.find("no/d.hex"), std::string::npos) << result.message;

    const std::string dir = folder.File("d.hex");
    std::filesystem::create_directory(dir);
    // A directory in the file's place also fails the export, and the directory is left in place.
    EXPECT_EQ(ExportDownloadFile(model, dir, "").status, FileResult::kFailed);
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

// The editor's Save: the definition file, then the download file next to it.
TEST(DownloadFile, SaveThenExportMatchesTheModel) {
    TempFolder folder;
    TKeypadClass model;
    model.SetKey(3);
    model.SetKeytype(ktShift);
    FillBytes(model, 6, 1, 12);
    const std::string ckd = folder.File("defs.ckd");
    ASSERT_TRUE(SaveDefinitionFile(model, ckd).Ok());
    ASSERT_TRUE(ExportDownloadFile(model, DownloadPathFor(ckd), "").Ok());
    const std::string text = ReadText(folder.File("defs.hex"));
    const Bytes image = BuildUserImage(model);
    // Key 3 as a shift key appears in global byte 7, where the empty image has 128.
    EXPECT_EQ(image[7], 3);
    // The export of the saved path matches the model's image byte for byte in size, at 6
    // characters per byte.
    EXPECT_EQ(text.size(), image.size() * 6);
}

}  // namespace
}  // namespace editor
