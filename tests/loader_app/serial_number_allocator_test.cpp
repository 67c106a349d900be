// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/serial_number_allocator.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/base/temp_folder.h"

namespace loader {
namespace {

// Returns the file's whole contents unchanged, or an empty string if the file cannot be opened.
std::string ReadState(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SerialNumberAllocator, KeepsTheNextNumberSoARunStartedAgainGoesOn) {
    testsupport::TempFolder folder;
    const std::string state =
        SerialNumberAllocator::StatePathBeside((folder.Path() / "units.jsonl").string());
    // The state path is the log path with ".next-serial" appended.
    EXPECT_EQ(state, (folder.Path() / "units.jsonl.next-serial").string());
    std::string error;

    SerialNumberAllocator first(state, 1000);
    ASSERT_TRUE(first.Load(error)) << error;
    // There is no state file yet, so the run does not continue an earlier one.
    EXPECT_FALSE(first.GoesOn());
    for (int expected = 1000; expected < 1003; ++expected) {
        EXPECT_EQ(first.Reserve(error), expected);
        // Reserved before a byte is sent: a loader killed now never gives it out again.
        EXPECT_EQ(ReadState(state), "next " + std::to_string(expected + 1) + "\n");
    }
    // A keypad that got no byte gives its number to the next one.
    first.GiveBack(1002);
    // Giving back 1002, the last number reserved, moves the stored next number back to it.
    EXPECT_EQ(ReadState(state), "next 1002\n");
    EXPECT_EQ(first.Reserve(error), 1002);

    // Asked again from 1000: goes on at 1003. Asked from beyond: starts there.
    SerialNumberAllocator again(state, 1000);
    ASSERT_TRUE(again.Load(error));
    EXPECT_TRUE(again.GoesOn());
    // The stored 1003 is above the requested 1000, so it wins. In the next case the requested 5000
    // is above 1003, so 5000 wins.
    EXPECT_EQ(again.Next(), 1003);
    SerialNumberAllocator ahead(state, 5000);
    ASSERT_TRUE(ahead.Load(error));
    EXPECT_EQ(ahead.Next(), 5000);
}

TEST(SerialNumberAllocator, NeverPassesTheLastNumberNorReadsAFileItDidNotWrite) {
    testsupport::TempFolder folder;
    const std::string state = (folder.Path() / "s.next-serial").string();
    std::string error;
    SerialNumberAllocator near(state, 9998);
    ASSERT_TRUE(near.Load(error));
    EXPECT_TRUE(near.Fits(2));
    // From 9998 there is room for two numbers, 9998 and 9999. A third would need 10000.
    EXPECT_FALSE(near.Fits(3));
    EXPECT_EQ(near.Reserve(error), 9998);
    EXPECT_EQ(near.Reserve(error), 9999);
    EXPECT_EQ(near.Reserve(error), std::nullopt);
    EXPECT_NE(error.find("used up"), std::string::npos) << error;
    // The failed reservation does not rewrite the state file; it still records 10000 from the last
    // success.
    EXPECT_EQ(ReadState(state), "next 10000\n");

    // Each of these contents must make Load fail with an error that names the file: empty, missing
    // number, trailing characters, missing keyword, and a number past the range.
    for (const char* damaged : {"", "next\n", "next 12x\n", "1000\n", "next 20000\n"}) {
        std::ofstream(state) << damaged;
        SerialNumberAllocator reader(state, 0);
        error.clear();
        EXPECT_FALSE(reader.Load(error)) << damaged;
        EXPECT_NE(error.find(state), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace loader
