#include <gtest/gtest.h>

#include "loader/files/upgrade_file_writer.h"
#include "loader_bench.h"

namespace loader {
namespace {

TEST(OpenCommandTest, CancelChangesNothingAndDialogStartsWhereTheEditorSaves) {
    LoaderBench b;
    b.view.log = "old";
    b.commands.btnOpenClick();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\n...Cancelled.");
    EXPECT_EQ(b.view.dialogFolder, b.DataFolder() + "Macro_Files/");
    EXPECT_TRUE(b.view.boxes.empty());
}

TEST(OpenCommandTest, UnknownTypeKeepsTheKindHeldAndFailedReadShowsTheNewKind) {
    LoaderBench b;
    b.view.fileToChoose = b.WriteHex("KEYS.HEX", LoaderBench::UserImageBytes(0x10, 30));
    b.commands.btnOpenClick();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\n...File read successfully.");
    EXPECT_EQ(b.view.Box_(Box::FileType), "User Custom Key Definitions (.HEX)");
    EXPECT_EQ(b.view.Label_(Label::FileType), LabelColor::Green);

    b.view.fileToChoose = b.Path("notes.txt");
    b.commands.btnOpenClick();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\nINVALID FILE TYPE.");
    EXPECT_EQ(b.view.Box_(Box::FileName), b.Path("notes.txt"));
    EXPECT_EQ(b.view.Box_(Box::FileType), "User Custom Key Definitions (.HEX)");
    EXPECT_EQ(b.view.Label_(Label::FileType), LabelColor::Green);
    EXPECT_EQ(b.state.Files.fileType, kFileHex);

    b.view.fileToChoose = b.Path("missing.ckd");
    b.commands.btnOpenClick();
    EXPECT_EQ(b.view.log, "\r\nOpen data file:\r\n...File read failed.");
    EXPECT_EQ(b.view.Box_(Box::FileType), "User Custom Key Definition (.CKD)");
    EXPECT_EQ(b.view.Label_(Label::FileName), LabelColor::Red);
    EXPECT_EQ(b.state.Files.fileType, kFileCkd);
    // The .hex image stays beside the failed .ckd.
    EXPECT_EQ(b.state.Files.hexImage.length, 30);
}

TEST(OpenCommandTest, UpgradeAnnouncesTheNewVersion) {
    LoaderBench b;
    FirmwareImage firmware;
    for (int a = 0x1000; a < 0x1200; ++a) {
        firmware.data[a] = static_cast<uint8_t>(a);
        firmware.present.set(a);
    }
    firmware.data[0x3FFF] = 0x64;
    firmware.present.set(0x3FFF);
    b.WriteFile("fw.upg", BuildUpgradeFile(firmware, "Brontel firmware v6.4"));
    b.view.fileToChoose = b.Path("fw.upg");
    b.commands.btnOpenClick();
    const std::string tail = "...File read successfully. New version will be: 6.4x.";
    ASSERT_GE(b.view.log.size(), tail.size());
    EXPECT_EQ(b.view.log.substr(b.view.log.size() - tail.size()), tail) << b.view.log;
    EXPECT_EQ(b.view.Box_(Box::FileType), "Device Firmware Upgrade (.UPG)");
    EXPECT_EQ(b.state.Files.upgradeImage.version, 0x64);
}

}  // namespace
}  // namespace loader
