// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "loader/files/upgrade_file_writer.h"
#include "loader_bench.h"

namespace loader {
namespace {

// No fileToChoose is set, so the chooser returns nullopt and Open reports Cancelled. The old log
// is replaced rather than appended to, and the boxes stay at their defaults.
TEST(OpenCommandTest, CancelChangesNothingAndDialogStartsWhereTheEditorSaves) {
    LoaderBench b;
    b.view.log = "old";
    b.Open();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\n...Cancelled.");
    // The dialog starts in the Macro_Files subfolder of the data folder.
    EXPECT_EQ(b.dialogFolder, b.DataFolder() + "Macro_Files/");
    EXPECT_EQ(b.view.panel.boxes, TargetPanel{}.boxes);
}

TEST(OpenCommandTest, UnknownTypeKeepsTheKindHeldAndFailedReadShowsTheNewKind) {
    LoaderBench b;
    // A 30-byte user image with mode byte 0x10, written as a .HEX download file.
    b.fileToChoose = b.WriteHex("KEYS.HEX", LoaderBench::UserImageBytes(0x10, 30));
    b.Open();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\n...File read successfully.");
    EXPECT_EQ(b.view.Box_(Box::kFileType), "User Custom Key Definitions (.HEX)");
    EXPECT_EQ(b.view.Label_(Label::kFileType), LabelColor::kGreen);

    // An extension the loader does not know: the log says INVALID FILE TYPE and the name box shows
    // the path, while the kind, its box and its label keep the .HEX values.
    b.fileToChoose = b.Path("notes.txt");
    b.Open();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\nINVALID FILE TYPE.");
    EXPECT_EQ(b.view.Box_(Box::kFileName), b.Path("notes.txt"));
    EXPECT_EQ(b.view.Box_(Box::kFileType), "User Custom Key Definitions (.HEX)");
    EXPECT_EQ(b.view.Label_(Label::kFileType), LabelColor::kGreen);
    EXPECT_EQ(b.state.Files.fileType, kFileHex);

    // A known kind whose file is missing: the kind switches to CKD even though the read fails, and
    // the name label turns red.
    b.fileToChoose = b.Path("missing.ckd");
    b.Open();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\n...File read failed.\r\n ===> Cannot read \"" +
                              b.Path("missing.ckd") + "\": No such file or directory.");
    EXPECT_EQ(b.view.Box_(Box::kFileType), "User Custom Key Definition (.CKD)");
    EXPECT_EQ(b.view.Label_(Label::kFileName), LabelColor::kRed);
    EXPECT_EQ(b.state.Files.fileType, kFileCkd);
    // The .hex image stays beside the failed .ckd.
    EXPECT_EQ(b.state.Files.hexImage.length, 30);
}

// A failed read says which file and why, in the log and to kavlo-cli.
TEST(OpenCommandTest, FailedReadNamesTheFileAndTheReason) {
    // A folder named like a .hex and an empty .hex are prepared so each case fails for a reason of
    // its own.
    LoaderBench b;
    std::filesystem::create_directories(b.Path("folder.hex"));
    b.WriteFile("empty.hex", "");
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.rom", "No such file or directory"},
        {"folder.hex", "Is a directory"},
        {"empty.hex", "no download data"},
    };
    // One bench serves all three cases, so each Open must set the failure reason and the log line
    // anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.fileToChoose = b.Path(c.name);
        EXPECT_FALSE(b.Open());
        const std::string reason = "Cannot read \"" + b.Path(c.name) + "\": " + c.reason;
        // rfind from position 0 checks that FailureReason begins with the reason; the log carries
        // the same text after the arrow prefix.
        EXPECT_EQ(b.commands.FailureReason().rfind(reason, 0), 0u) << b.commands.FailureReason();
        EXPECT_NE(b.view.log.find("\r\n ===> " + reason), std::string::npos) << b.view.log;
    }
}

TEST(OpenCommandTest, UpgradeAnnouncesTheNewVersion) {
    LoaderBench b;
    FirmwareImage firmware;
    // Fills 0x1000 to 0x11FF, each byte the low byte of its address, and marks those bytes
    // present.
    for (int a = 0x1000; a < 0x1200; ++a) {
        firmware.data[a] = static_cast<uint8_t>(a);
        firmware.present.set(a);
    }
    // The byte at 0x3FFF is 0x64. It is expected back as upgradeImage.version and announced in the
    // log as 6.4x.
    firmware.data[0x3FFF] = 0x64;
    firmware.present.set(0x3FFF);
    b.WriteFile("fw.upg", BuildUpgradeFile(firmware, "Brontel firmware v6.4"));
    b.fileToChoose = b.Path("fw.upg");
    b.Open();
    const std::string tail = "...File read successfully. New version will be: 6.4x.";
    ASSERT_GE(b.view.log.size(), tail.size());
    EXPECT_EQ(b.view.log.substr(b.view.log.size() - tail.size()), tail) << b.view.log;
    EXPECT_EQ(b.view.Box_(Box::kFileType), "Device Firmware Upgrade (.UPG)");
    EXPECT_EQ(b.state.Files.upgradeImage.version, 0x64);
}

}  // namespace
}  // namespace loader
