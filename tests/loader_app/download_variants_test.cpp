// SPDX-License-Identifier: GPL-3.0-or-later
// The download as a production line uses it: a dry run, a serial number of the keypad's own,
// an image compiled in memory.
#include <gtest/gtest.h>

#include "loader/app/download_history.h"
#include "loader_bench.h"

namespace loader {
namespace {

// The dry run's port traffic is compared with a bench that only identifies. Equal bytes show that
// nothing past identification was sent, yet the duration was still estimated and the 300-byte size
// logged.
TEST(DownloadVariants, ADryRunChecksEverythingAndSendsOnlyTheIdentification) {
    const std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0x00, 300);
    LoaderBench identifyOnly;
    identifyOnly.WriteIniPort(3);
    identifyOnly.commands.Identify();

    LoaderBench dry;
    dry.WriteIniPort(3);
    dry.commands.SetDryRun(true);
    const DownloadOutcome outcome = dry.commands.StartWithFile(dry.WriteHex("defs.hex", bytes));
    EXPECT_TRUE(outcome.wouldStart);
    EXPECT_FALSE(outcome.result);
    ASSERT_TRUE(outcome.expectedMs);
    EXPECT_GT(*outcome.expectedMs, 0);
    // Written() holds every byte put on the port, so any extra command from the dry run would make
    // the two differ.
    EXPECT_EQ(dry.port.Written(), identifyOnly.port.Written());
    EXPECT_TRUE(dry.device.LastImage().empty());
    EXPECT_NE(dry.view.log.find("\r\nDry run: the download would start now and send the user "
                                "definition, 300 bytes to "),
              std::string::npos)
        << dry.view.log;
    // A dry run leaves no record in the download history.
    EXPECT_TRUE(ReadDownloadHistory(HistoryPath(dry.DataFolder())).records.empty());

    // A refusal stops a dry run as it stops a download: no "would start".
    LoaderBench refused;
    refused.WriteIniPort(3);
    refused.commands.SetDryRun(true);  // the CDC question is answered Cancel
    const DownloadOutcome cancelled = refused.commands.StartWithFile(
        refused.WriteHex("cdc.hex", LoaderBench::UserImageBytes(0x70, 300)));
    // A refusal leaves wouldStart false, and no bytes reach the device.
    EXPECT_FALSE(cancelled.wouldStart);
    EXPECT_TRUE(refused.device.LastImage().empty());
}

TEST(DownloadVariants, TheSerialNumberChangesTheTwoBytesSentAndNothingHeld) {
    LoaderBench b;
    b.WriteIniPort(3);
    const std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0x00, 300);
    b.commands.OpenCommandLine({b.WriteHex("defs.hex", bytes)});
    b.commands.Identify();
    // The serial number is set after the file is opened and identified, and it is applied when
    // Download runs.
    b.commands.SetCdcSerial(1234);
    ASSERT_TRUE(b.commands.Download().Succeeded());
    std::vector<uint8_t> expected = bytes;
    // 1234 appears as 0x12 and 0x34 at offsets 26 and 27, two decimal digits to a byte.
    expected[26] = 0x12;
    expected[27] = 0x34;
    EXPECT_EQ(b.device.LastImage(), expected);
    // The held image keeps its original bytes; only the copy that was sent carries the serial
    // number.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), b.state.Files.hexImage.data.begin()));

    // A ROM file holds no serial number: refused, nothing sent.
    b.Hold(kFileRom);
    EXPECT_FALSE(b.commands.Download().result);
    EXPECT_NE(b.commands.FailureReason().find("serial number"), std::string::npos);
}

TEST(DownloadVariants, AnImageCompiledInMemoryIsSentAsADownloadFileWouldBe) {
    LoaderBench b;
    b.WriteIniPort(3);
    const std::vector<uint8_t> bytes = LoaderBench::UserImageBytes(0x00, 260);
    // With dry run on, StartWithImage only checks and holds the compiled image. The later Download
    // with dry run off sends those same bytes, and the history records keys.txt as the file.
    b.commands.SetDryRun(true);
    EXPECT_TRUE(b.commands.StartWithImage(b.Path("keys.txt"), bytes).wouldStart);
    EXPECT_NE(b.view.log.find("Compiled \"" + b.Path("keys.txt") + "\" in memory: 260 bytes"),
              std::string::npos)
        << b.view.log;
    b.commands.SetDryRun(false);
    EXPECT_TRUE(b.commands.Download().Succeeded()) << b.view.log;
    EXPECT_EQ(b.device.LastImage(), bytes);
    const HistoryRead history = ReadDownloadHistory(HistoryPath(b.DataFolder()));
    ASSERT_EQ(history.records.size(), 1u);
    EXPECT_EQ(history.records[0].file, b.Path("keys.txt"));
    EXPECT_TRUE(history.records[0].ok);
}

}  // namespace
}  // namespace loader
