#include "loader/files/hex_file_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "temp_files.h"

namespace loader {
namespace {

std::vector<uint8_t> Bytes(const UserImage& image) {
    return {image.data.begin(), image.data.begin() + image.length};
}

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

TEST(ReadHexFile, ReadsSixByteLinesAndSkipsOtherChunks) {
    const HexCase cases[] = {
        {"upper and lower case", "\"0A\"\r\n\"C8\"\r\n\"c8\"\r\n", {0x0A, 0xC8, 0xC8}},
        // LF-only lines lose the six-byte rhythm: only chunks starting with '"' count.
        {"LF line ends", "\"0A\"\n\"0B\"\n\"0C\"\n", {0x0A}},
        {"junk chunk and short tail", "xxxxxx\"01\"\r\n\"02\"", {0x01}},
        {"no digits", "\"zz\"\r\n\"\"\r\n\r\n\"03\"\r\n", {0x03}},
        {"blank and sign", "\" 5\"\r\n\"-1\"\r\n", {0x05, 0xFF}},
        // Digits running to the end of a chunk never take digits of the next one.
        {"digits to chunk end", "\"12345\"01\"\r\n", {0x45, 0x01}},
    };
    for (const HexCase& c : cases) {
        test::TempFiles files;
        UserImage image;
        EXPECT_EQ(ReadHexFile(files.Write("a.hex", c.content), image), kHexReadOk) << c.name;
        EXPECT_EQ(Bytes(image), c.bytes) << c.name;
    }
}

TEST(ReadHexFile, LimitIs8191LinesAndFailuresKeepTheImage) {
    test::TempFiles files;
    UserImage image;
    ASSERT_EQ(ReadHexFile(files.Write("full.hex", Lines(8191)), image), kHexReadOk);
    EXPECT_EQ(image.length, 8191);

    ASSERT_EQ(ReadHexFile(files.Write("small.hex", "\"01\"\r\n\"02\"\r\n"), image), kHexReadOk);
    const UserImage before = image;
    EXPECT_EQ(ReadHexFile(files.Write("long.hex", Lines(8192)), image), kHexReadTooLong);
    EXPECT_EQ(ReadHexFile(files.Path("missing.hex"), image), kHexReadCannotOpen);
    EXPECT_EQ(ReadHexFile(files.Dir(), image), kHexReadError);  // opens, but cannot be read
    // A file without one quoted byte (an empty file, Intel HEX firmware) has nothing to send.
    EXPECT_EQ(ReadHexFile(files.Write("empty.hex", ""), image), kHexReadNoData);
    EXPECT_EQ(ReadHexFile(files.Write("intel.hex",
                                      ":10100000021040000000000000000000000000008E\r\n"
                                      ":00000001FF\r\n"),
                          image),
              kHexReadNoData);
    EXPECT_EQ(image.length, 2);
    EXPECT_EQ(image.data, before.data);
}

}  // namespace
}  // namespace loader
