// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "loader_bench.h"

namespace loader {
namespace {

const std::string kFound =
    "Reading KAVLO.INI:\r\n INI   : Found port setting (COM3, Baud=9600).\r\nChecking for "
    "Brontel on COM port:\r\n RS232 : Contacting device. SUCCESS.\r\n RS232 : Getting version "
    "information. SUCCESS.";

// A readable HEX argument and a device that answers lead to a download whose outcome asks for the
// loader to close. The same bytes are written to the file and compared with what the device last
// received.
TEST(StartupSequenceTest, HexFileIsDownloadedAndTheLoaderCloses) {
    LoaderBench b;
    b.WriteIniPort(3);
    std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0, 240);
    // ASSERT rather than EXPECT, because identification and the download both need the file to
    // have been read.
    ASSERT_TRUE(b.commands.OpenCommandLine({b.WriteHex("defs.hex", bytes)}));
    // The expected log is built in order: the path line and a blank line, then the file line, then
    // kFound, then the download announcement.
    ASSERT_TRUE(b.commands.IdentifyAtStartup());
    // The identification continues the file line directly: it has no leading line end.
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):\r\n...File read "
                              "successfully." +
                              kFound + "\r\nStarting download. Please wait.");

    const DownloadOutcome outcome = b.commands.AutoDownload();
    EXPECT_EQ(outcome.ResultNumber(), 0);
    EXPECT_TRUE(outcome.closeLoader);
    // The log now holds only the download lines, so the startup text from above is no longer in
    // it.
    EXPECT_EQ(b.view.log, "\r\nDownloading USER HEX file:\r\n...USER BURN SUCCESS!");
    EXPECT_EQ(b.device.LastImage(), bytes);
    // The AutoDownload flag stays set after the download; the call after the next comment relies
    // on it and returns no result number.
    EXPECT_TRUE(b.state.AutoDownload);
    // It acts once per run.
    EXPECT_EQ(b.commands.AutoDownload().ResultNumber(), std::nullopt);
}

// kavlo-cli download: the three steps at once; a file that cannot be read stops before the
// device is contacted.
TEST(StartupSequenceTest, StartWithFileRunsTheStepsAndStopsAtAnUnreadableFile) {
    // With one call, StartWithFile opens the file, identifies the device and downloads, so the
    // device holds the file's bytes afterwards.
    LoaderBench b;
    b.WriteIniPort(3);
    std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0, 200);
    const DownloadOutcome done = b.commands.StartWithFile(b.WriteHex("defs.hex", bytes));
    EXPECT_TRUE(done.Succeeded());
    EXPECT_EQ(b.device.LastImage(), bytes);

    // A separate bench is used so that the port's event list starts empty for the failing case.
    LoaderBench missing;
    missing.WriteIniPort(3);
    EXPECT_EQ(missing.commands.StartWithFile(missing.Path("gone.hex")).ResultNumber(),
              std::nullopt);
    // No port events means the device was never contacted once the read had failed.
    EXPECT_TRUE(missing.port.Events().empty());
    EXPECT_EQ(missing.commands.FailureReason(),
              "Cannot read \"" + missing.Path("gone.hex") + "\": No such file or directory");
}

// Each case leaves out one of the two conditions: a readable single file argument, or a device
// that answers.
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
        // A busy port stands for the missing device; in the first two cases the port stays free.
        b.port.SetBusy(!c.device);
        std::vector<std::string> args;
        for (const std::string& a : c.args) {
            // Names other than "" become paths in the bench folder where nothing was written, so
            // they cannot be read.
            args.push_back(a.empty() ? b.WriteHex("defs.hex", LoaderBench::UserImageBytes(0))
                                     : b.Path(a));
        }
        // Window creation succeeds in every case; only IdentifyAtStartup declines, and no download
        // is announced.
        EXPECT_TRUE(b.commands.OpenCommandLine(args));
        EXPECT_FALSE(b.commands.IdentifyAtStartup());
        EXPECT_EQ(b.view.log.find("Starting download"), std::string::npos);
    }
}

TEST(StartupSequenceTest, ScannerDownloadKeepsTheWindowOpen) {
    LoaderBench b;
    b.WriteIniPort(3);
    b.commands.OpenCommandLine({});
    // The command-line state is set by hand in place of a real argument, so the held scanner data
    // counts as a file read from the command line.
    b.state.CommandLineArgs = 1;
    b.state.FileReadOk = true;
    b.Hold(kFileScn);
    b.state.Files.scannerBlock.length = 100;
    ASSERT_TRUE(b.commands.IdentifyAtStartup());
    // A scanner download reports result 0 but does not ask for the window to close.
    const DownloadOutcome scanner = b.commands.AutoDownload();
    EXPECT_EQ(scanner.ResultNumber(), 0);
    EXPECT_FALSE(scanner.closeLoader);
    // Later downloads by hand close the window: the flag stays for the run.
    b.HoldUserImage(kFileHex, 0);
    // A later manual download of a HEX image does close the window, because the flag keeps its
    // value for the whole run.
    EXPECT_TRUE(b.commands.Download().closeLoader);
}

}  // namespace
}  // namespace loader
