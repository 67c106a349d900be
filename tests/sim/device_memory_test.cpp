// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/device_memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include "tests/support/base/temp_folder.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder and a path to sim-memory.ini inside it.
class DeviceMemoryFile : public ::testing::Test {
protected:
    void WriteText(const std::string& text) { std::ofstream(path_) << text; }

    testsupport::TempFolder folder_;
    std::string path_ = folder_.File("sim-memory.ini");
};

TEST_F(DeviceMemoryFile, SavesAndLoadsEveryMemory) {
    DeviceMemory memory;
    memory.SetUser({0x40, 0x01, 0x00, 0xFF});
    memory.SetScanner({1, 2, 3});
    const uint8_t data[] = {0x12, 0x00, 0xAB};
    // Writes three bytes at offset 10 of block 0x71 and one at address 0, so two separate flash
    // blocks hold data.
    memory.Program(0x71 * kFlashBlockSize + 10, data, 3);
    memory.Program(0, data, 1);
    memory.Save(path_);

    DeviceMemory loaded;
    // Prefilled so that a load which merged instead of replacing the user area would fail the
    // comparison.
    loaded.SetUser({9});
    std::string error;
    ASSERT_TRUE(loaded.Load(path_, error)) << error;
    EXPECT_EQ(loaded.User(), memory.User());
    EXPECT_EQ(loaded.Scanner(), memory.Scanner());
    EXPECT_EQ(loaded.Flash(), memory.Flash());
}

TEST_F(DeviceMemoryFile, EmptyMemoriesStayEmpty) {
    DeviceMemory().Save(path_);
    DeviceMemory loaded;
    std::string error;
    ASSERT_TRUE(loaded.Load(path_, error)) << error;
    EXPECT_TRUE(loaded.UserBlank());
    EXPECT_TRUE(loaded.Scanner().empty());
    EXPECT_TRUE(loaded.BlockBlank(0));
}

// Each broken file must fail with an error naming the file. It must also leave the user area blank
// even though it held {7} before, so a failed load clears old contents rather than keeping them.
TEST_F(DeviceMemoryFile, RefusesABrokenFileAndStaysBlank) {
    const char* cases[] = {
        "[User]\r\nLength=3\r\nData=0102\r\n",      // length and data disagree
        "[User]\r\nLength=1\r\nData=0G\r\n",        // not hexadecimal
        "[Flash]\r\nBlock05=00\r\n",                // short block
        "[Scanner]\r\nLength=2000\r\nData=00\r\n",  // beyond the scanner area
    };
    for (const char* text : cases) {
        WriteText(text);
        DeviceMemory loaded;
        loaded.SetUser({7});
        std::string error;
        EXPECT_FALSE(loaded.Load(path_, error)) << text;
        EXPECT_NE(error.find(path_), std::string::npos) << error;
        EXPECT_TRUE(loaded.UserBlank()) << text;
    }
    std::string error;
    DeviceMemory missing;
    // A missing file fails too.
    EXPECT_FALSE(missing.Load(path_ + ".absent", error));
}

}  // namespace
}  // namespace sim
