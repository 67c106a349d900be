// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/atomic_file.h"
#include "loader_bench.h"

namespace loader {
namespace {

// On an account where the editor never ran there is no data folder yet; the search and the
// dialog's OK save the port all the same.
TEST(SearchCommandTest, SavesIntoADataFolderThatDoesNotExistYet) {
    LoaderBench b;
    const std::string data = b.DataFolder() + "Documents/Quorvel/Padwright317/";
    LoaderCommands commands(b.view, b.prompter, {b.port, b.hid, b.clock},
                            LoaderPaths::InDataFolder(data));
    commands.LoadPortSettings();
    const DeviceSearchResult found = commands.SearchDevice();
    ASSERT_TRUE(found.Found());
    EXPECT_EQ(found.comPort, 1);
    EXPECT_EQ(LoadPortSettings(data + "Kavlo.ini").ComNumber(), 1);

    // A search without result keeps the file and says why.
    std::string before;
    ASSERT_TRUE(common::ReadWholeFile(data + "Kavlo.ini", before));
    b.port.SetBusy(true);
    EXPECT_FALSE(commands.SearchDevice().Found());
    EXPECT_TRUE(commands.FailureReason().starts_with(kSearchFailedText));
    EXPECT_NE(commands.FailureReason().find("are in use by another program"), std::string::npos);
    std::string after;
    ASSERT_TRUE(common::ReadWholeFile(data + "Kavlo.ini", after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(commands.State().Settings.ComNumber(), 0);

    commands.State().Settings.SetComPort(7);
    commands.SavePortSettings();
    EXPECT_EQ(LoadPortSettings(data + "Kavlo.ini").ComNumber(), 7);
}

}  // namespace
}  // namespace loader
