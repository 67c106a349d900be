// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/hex_file_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/loader_files/user_image_bytes.h"
#include "tests/support/base/temp_folder.h"

namespace loader {
namespace {

// Each line is the six bytes "A5" in quotes plus CR LF, so count lines hold count bytes.
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\"A5\"\r\n";
    }
    return text;
}

struct HexCase {
    const char* name;
    std::string content;
    std::vector<uint8_t> bytes;
};

// Each case is read into a new image, and the bytes read must match exactly. The problem text is
// printed only to help explain a failure.
TEST(ReadHexFile, ReadsDownloadFileLines) {
    const HexCase cases[] = {
        {"upper and lower case", "\"0A\"\r\n\"C8\"\r\n\"c8\"\r\n", {0x0A, 0xC8, 0xC8}},
        // A text editor's byte-order mark would shift every six-byte line.
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF\"0A\"\r\n\"FF\"\r\n", {0x0A, 0xFF}},
        {"blank tail", "\"01\"\r\n\r\n \r\n", {0x01}},
    };
    for (const HexCase& c : cases) {
        testsupport::TempFolder files;
        UserImage image;
        std::string problem;
        EXPECT_EQ(ReadHexFile(files.Write("a.hex", c.content), image, &problem), HexReadResult::kOk)
            << c.name << ": " << problem;
        EXPECT_EQ(UserImageBytes(image), c.bytes) << c.name;
    }
}

// A line without the download file's form used to be skipped, and every byte after a lost
// line end came from the wrong characters: such a file fails, saying what is wrong.
TEST(ReadHexFile, LinesWithoutTheDownloadFormFailTheRead) {
    // Each expected problem is a prefix of the full message, so the checks fix only how the
    // message begins.
    const struct {
        const char* name;
        std::string content;
        const char* problem;
    } cases[] = {
        {"LF line ends", "\"0A\"\n\"0B\"\n\"0C\"\n",
         "line 1 ends in LF alone, not CR LF: the line ends were converted"},
        {"LF from line 3", "\"0A\"\r\n\"0B\"\r\n\"0C\"\n\"0D\"\n", "line 3 ends in LF alone"},
        {"CR line ends", "\"0A\"\r\"0B\"\r", "line 1 ends in CR alone"},
        {"converted twice", "\"0A\"\r\r\n", "line 1 ends in CR CR LF, not CR LF"},
        {"Intel HEX", ":10100000021040000000000000000000000000008E\r\n",
         "line 1 (:101000000210400...) is not a download file line; every line"},
        {"no digits", "\"01\"\r\n\"zz\"\r\n", "line 2 (\"zz\") is not a download file line"},
        {"blank and sign", "\" 5\"\r\n", "line 1 (\" 5\") is not"},
        {"three digits", "\"123\"\r\n", "line 1 (\"123\") is not"},
        {"blank line inside", "\"01\"\r\n\r\n\"02\"\r\n", "line 2 is blank"},
        {"cut inside a line", "\"01\"\r\n\"0", "the file ends inside line 2 (\"0): it may"},
        {"last line end missing", "\"01\"\r\n\"02\"", "the file ends in line 2 without its CR LF"},
        {"UTF-16",
         std::string("\xFF\xFE\"\0"
                     "0\0",
                     6),
         "the file is saved as UTF-16"},
        {"control byte", "\"01\"\r\n\x01\"02\"\r\n", "line 2 (\\x01\"02\") is not"},
    };
    for (const auto& c : cases) {
        testsupport::TempFolder files;
        UserImage image;
        // The image is preset to one byte, 0x77, and must be unchanged after each failed read.
        image.data[0] = 0x77;
        image.length = 1;
        std::string problem;
        EXPECT_EQ(ReadHexFile(files.Write("a.hex", c.content), image, &problem),
                  HexReadResult::kNotDownloadFile)
            << c.name;
        EXPECT_TRUE(problem.starts_with(c.problem)) << c.name << ": " << problem;
        EXPECT_EQ(UserImageBytes(image), std::vector<uint8_t>{0x77}) << c.name;
    }
}

// 8191 lines fill the image; 8192 lines are refused as kTooLong. Every failure after that keeps
// the two bytes from small.hex.
TEST(ReadHexFile, LimitIs8191LinesAndFailuresKeepTheImage) {
    testsupport::TempFolder files;
    UserImage image;
    ASSERT_EQ(ReadHexFile(files.Write("full.hex", Lines(8191)), image), HexReadResult::kOk);
    EXPECT_EQ(image.length, 8191);

    ASSERT_EQ(ReadHexFile(files.Write("small.hex", "\"01\"\r\n\"02\"\r\n"), image),
              HexReadResult::kOk);
    // This copy is compared at the end, after all the failing reads.
    const UserImage before = image;
    EXPECT_EQ(ReadHexFile(files.Write("long.hex", Lines(8192)), image), HexReadResult::kTooLong);
    EXPECT_EQ(ReadHexFile(files.File("missing.hex"), image), HexReadResult::kCannotOpen);
    // The temporary folder itself can be opened, but reading it fails, which gives kReadError
    // rather than kCannotOpen.
    EXPECT_EQ(ReadHexFile(files.Path().string(), image),
              HexReadResult::kReadError);  // opens, but cannot be read
    // A file without one byte line has nothing to send.
    for (const char* empty : {"", "\xEF\xBB\xBF", "\r\n"}) {
        // An empty file, a file with only a UTF-8 byte-order mark, and a file with only a blank
        // line each give kNoData.
        EXPECT_EQ(ReadHexFile(files.Write("empty.hex", empty), image), HexReadResult::kNoData);
    }
    EXPECT_EQ(image.length, 2);
    EXPECT_EQ(image.data, before.data);
}

}  // namespace
}  // namespace loader
