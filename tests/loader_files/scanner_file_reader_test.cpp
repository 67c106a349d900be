// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/scanner_file_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"

namespace loader {
namespace {

// 512 numbers, all 0 except the settings the terminal needs and the given changes.
std::vector<int> Settings(const std::map<int, int>& changes = {}) {
    // Every offset not set here stays 0. ChecksAndReports shows that changing 106, 122, 140 or 142
    // trips the STX, ETX, interface or baud check, so these six values are the baseline that reads
    // back as kOk.
    std::vector<int> numbers(kScannerNumbers, 0);
    numbers[105] = 1;
    numbers[106] = 2;
    numbers[122] = 1;
    numbers[123] = 3;
    numbers[140] = 1;
    numbers[142] = 6;
    // Changes are applied after the baseline, so a case can overwrite one of the six required
    // values as well as add new ones.
    for (const auto& [offset, value] : changes) {
        numbers[offset] = value;
    }
    return numbers;
}

std::string NumbersText(const std::vector<int>& numbers, const char* separator = " ") {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        // Sixteen numbers per CRLF-ended line with the separator between them; 512 numbers make 32
        // lines, and the text ends in CRLF.
        text += std::to_string(numbers[i]) + (i % 16 == 15 ? "\r\n" : separator);
    }
    return text;
}

struct ScannerRead {
    ScannerReadResult result;
    ScannerBlock block;
    std::string log;
};

// Writes the text to a file in a fresh temporary folder, then keeps the result, the filled block
// and everything the reader logged.
ScannerRead ReadText(const std::string& text) {
    testsupport::TempFolder files;
    ScannerRead out;
    testsupport::StringProgressLog log;
    out.result = ReadScannerFile(files.Write("scan.scn", text), out.block, log);
    out.log = log.Text();
    return out;
}

TEST(ReadScannerFile, ComputesChecksumBytes) {
    // 258 and -1 show that each number is stored as its low byte (2 and 255); offsets 254 and 255
    // get values the reader must overwrite with the checksum.
    std::vector<int> numbers = Settings({{0, 258}, {1, -1}, {200, 7}, {254, 99}, {255, 98}});
    numbers.resize(600, 5);  // numbers after the 512th are ignored
    // The leading tab shows that white space before the first number is skipped.
    ScannerRead r = ReadText("\t" + NumbersText(numbers));
    ASSERT_EQ(r.result, ScannerReadResult::kOk);
    // 512 data bytes plus one XOR byte at index 512.
    EXPECT_EQ(r.block.length, 513);
    const auto& d = r.block.data;
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 255);
    // Sum of bytes 0 to 253: 2 + 255 + 1 + 2 + 1 + 3 + 1 + 6 + 7 = 278 = 0x0116.
    EXPECT_EQ(d[254], 0x01);
    EXPECT_EQ(d[255], 0x16);
    // The XOR covers bytes 0 to 255, including the two checksum bytes just written.
    uint8_t x = 0;
    for (int i = 0; i < 256; ++i) {
        x ^= d[i];
    }
    EXPECT_EQ(d[512], x);
    EXPECT_EQ(d[511], 0);
}

TEST(ReadScannerFile, ChecksAndReports) {
    struct Case {
        const char* name;
        std::map<int, int> changes;
        int result;
        std::string log;
    };
    const std::string ok = "\r\nSTX OK. ETX OK.";
    const Case cases[] = {
        {"plain", {}, 0, ok + "\r\nTerminator = None\r\nInterleaved 2 of 5 DISABLED."},
        {"reports",
         {{141, 3}, {150, 7}, {18, 3}, {19, 6}},
         0,
         ok + "\r\nTerminator = CRLF\r\nReading Mode = Auto Sense"
              "\r\nInterleaved 2 of 5 ENABLED. Min Len = 6"},
        {"unknown codes", {{141, 7}, {150, 8}}, 0, ok + "\r\nInterleaved 2 of 5 DISABLED."},
        {"mode 1",
         {{141, 6}, {150, 1}},
         0,
         ok + "\r\nTerminator = Esc\r\nReading Mode = Flash\r\nInterleaved 2 of 5 DISABLED."},
        {"no STX", {{106, 3}}, 4, "\r\nSTX missing! "},
        {"no ETX", {{122, 0}}, 4, "\r\nSTX OK. ETX Missing!"},
        {"interface", {{140, 2}}, 5, ok + "\r\nScanner interface not RS232!"},
        {"baud", {{142, 5}}, 5, ok + "\r\nScanner baud rate not 9600!"},
    };
    // STX and ETX failures give error number 4, and interface and baud failures give 5. By the
    // logs, 141 values 0, 3 and 6 print None, CRLF and Esc, 150 values 1 and 7 print Flash and
    // Auto Sense, and other codes print no line.
    for (const Case& c : cases) {
        ScannerRead r = ReadText(NumbersText(Settings(c.changes)));
        EXPECT_EQ(ErrorNumber(r.result), c.result) << c.name;
        EXPECT_EQ(r.log, c.log) << c.name;
    }
}

TEST(ReadScannerFile, ShortFilesAndFailuresKeepTheBlock) {
    std::vector<int> short511 = Settings();
    short511.pop_back();
    // A 511-number file, comma separators and a stray word between numbers each leave fewer than
    // 512 numbers read.
    const std::string cases[] = {NumbersText(short511), NumbersText(Settings(), ","),
                                 NumbersText(Settings(), " x ")};
    for (const std::string& text : cases) {
        testsupport::TempFolder files;
        ScannerBlock block;
        block.length = 7;
        testsupport::StringProgressLog log;
        EXPECT_EQ(ReadScannerFile(files.Write("s.scn", text), block, log),
                  ScannerReadResult::kTooShort);
        EXPECT_EQ(log.Text(), "\r\nFile too short!");
        // A too-short file leaves the block untouched, as the preset length 7 shows.
        EXPECT_EQ(block.length, 7);
    }
    testsupport::TempFolder files;
    ScannerBlock block;
    testsupport::StringProgressLog log;
    EXPECT_EQ(ReadScannerFile(files.File("none.scn"), block, log), ScannerReadResult::kMissing);
    // The folder path exists but is a directory, so it gives kCannotOpen rather than kMissing;
    // both messages build up in the same log.
    EXPECT_EQ(ReadScannerFile(files.Path().string(), block, log), ScannerReadResult::kCannotOpen);
    EXPECT_EQ(log.Text(), "\r\nNo such file!\r\nCannot open file!");
    EXPECT_EQ(
        ReadScannerFile(files.Write("bad.scn", NumbersText(Settings({{140, 0}}))), block, log),
        ScannerReadResult::kInterface);
    EXPECT_EQ(block.length, 0);
}

}  // namespace
}  // namespace loader
