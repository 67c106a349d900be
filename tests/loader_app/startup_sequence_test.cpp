#include <gtest/gtest.h>

#include "loader_bench.h"

namespace loader {
namespace {

const std::string kFound =
    "Reading KAVLO.INI:\r\n INI   : Found port setting (COM3, Baud=9600).\r\nChecking for "
    "Brontel on COM port:\r\n RS232 : Contacting device. SUCCESS.\r\n RS232 : Getting version "
    "information. SUCCESS.";

// Runs the start-up timers in the order the window would fire them.
void RunStartup(LoaderBench& b) {
    b.commands.TimerAboutTimer();
    b.commands.TimerStartupTimer();
}

TEST(StartupSequenceTest, HexFileIsDownloadedAndTheLoaderCloses) {
    LoaderBench b;
    b.WriteIniPort(3);
    std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0, 120);
    ASSERT_TRUE(b.commands.FormCreate(b.DataFolder(), {b.WriteHex("defs.hex", bytes)}));
    RunStartup(b);
    EXPECT_TRUE(b.view.splashShown);
    EXPECT_TRUE(b.view.splashClosed);
    // The identification continues the file line directly: it has no leading line end.
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):\r\n...File read "
                              "successfully." +
                              kFound + "\r\nStarting download. Please wait.");
    ASSERT_EQ(b.view.timers.back(), std::make_pair(StartupTimer::AutoDownload, 500));

    EXPECT_EQ(b.commands.TimerAutoDownloadTimer(), 0);
    EXPECT_EQ(b.view.log, "\r\nDownloading USER HEX file:\r\n...USER BURN SUCCESS!");
    EXPECT_EQ(b.device.LastImage(), bytes);
    EXPECT_TRUE(b.state.AutoDownload);
    EXPECT_TRUE(b.view.closed);
    // The timer acts once per run.
    EXPECT_EQ(b.commands.TimerAutoDownloadTimer(), std::nullopt);
}

TEST(StartupSequenceTest, NoAutomaticDownloadWithoutReadableFileOrDevice) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "" is replaced by a readable file
        bool device;
    };
    const Case cases[] = {
        {"no argument", {}, true},
        {"unreadable file", {"missing.hex"}, true},
        {"no device", {""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderBench b;
        b.WriteIniPort(3);
        b.port.SetBusy(!c.device);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            args.push_back(a.empty() ? b.WriteHex("defs.hex", LoaderBench::UserImageBytes(0))
                                     : b.Path(a));
        }
        b.commands.FormCreate(b.DataFolder(), args);
        RunStartup(b);
        EXPECT_EQ(b.view.timers.size(), 2u);
        EXPECT_EQ(b.view.log.find("Starting download"), std::string::npos);
        EXPECT_TRUE(b.view.splashClosed);
    }
}

TEST(StartupSequenceTest, ScannerDownloadKeepsTheWindowOpen) {
    LoaderBench b;
    b.WriteIniPort(3);
    b.commands.FormCreate(b.DataFolder(), {});
    b.state.CommandLineArgs = 1;
    b.state.FileReadOk = true;
    b.Hold(kFileScn);
    b.state.Files.scannerBlock.length = 100;
    RunStartup(b);
    ASSERT_EQ(b.view.timers.back().first, StartupTimer::AutoDownload);
    EXPECT_EQ(b.commands.TimerAutoDownloadTimer(), 0);
    EXPECT_FALSE(b.view.closed);
    // Later downloads by hand close the window: the flag stays for the run.
    b.Hold(kFileHex);
    b.state.Files.hexImage.length = 10;
    EXPECT_EQ(b.commands.btnDownloadClick(), 0);
    EXPECT_TRUE(b.view.closed);
}

}  // namespace
}  // namespace loader
