// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/com_port_path.h"

#include <gtest/gtest.h>

namespace loader {
namespace {

TEST(ComPortPath, WindowsNames) {
    const std::pair<int, const char*> cases[] = {
        {0, "COM0"}, {1, "COM1"}, {9, "COM9"}, {10, "\\\\.\\COM10"}, {16, "\\\\.\\COM16"}};
    for (const auto& [n, name] : cases) {
        EXPECT_EQ(WindowsComPortName(n), name) << n;
    }
    EXPECT_EQ(WindowsComPortName(12).size(), 9u);  // four characters, then COM12
}

// Without overrides, 1 to 4 map to ttyS0 to 3, 5 to 10 to ttyUSB0 to 5 and 11 to 16 to ttyACM0 to
// 5; 0, 17 and -1 give an empty path.
TEST(ComPortPath, LinuxDefaultTable) {
    const std::pair<int, const char*> cases[] = {{1, "/dev/ttyS0"},
                                                 {4, "/dev/ttyS3"},
                                                 {5, "/dev/ttyUSB0"},
                                                 {10, "/dev/ttyUSB5"},
                                                 {11, "/dev/ttyACM0"},
                                                 {16, "/dev/ttyACM5"},
                                                 {0, ""},
                                                 {17, ""},
                                                 {-1, ""}};
    for (const auto& [n, path] : cases) {
        EXPECT_EQ(LinuxComPortPath(n, {}), path) << n;
    }
}

// A map entry wins, even for numbers past the table's 16; numbers without an entry fall back to
// the table.
TEST(ComPortPath, PortPathsOverrideTheTable) {
    const std::map<int, std::string> paths = {{3, "/dev/serial/by-id/keypad"}, {20, "/dev/pts/7"}};
    EXPECT_EQ(LinuxComPortPath(3, paths), "/dev/serial/by-id/keypad");
    EXPECT_EQ(LinuxComPortPath(20, paths), "/dev/pts/7");
    EXPECT_EQ(LinuxComPortPath(4, paths), "/dev/ttyS3");
}

}  // namespace
}  // namespace loader
