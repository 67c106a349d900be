// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "loader_bench.h"

namespace loader {
namespace {

// With no arguments, OpenCommandLine still succeeds: the log has only the path line and a blank
// line, no file kind is set and nothing counts as read.
TEST(WindowCreationTest, NoArgumentLogsOnlyThePathLine) {
    LoaderBench b;
    EXPECT_TRUE(b.commands.OpenCommandLine({}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() + "\r\n\r\n");
    EXPECT_EQ(b.state.Files.fileType, kFileNone);
    EXPECT_FALSE(b.state.FileReadOk);
}

// A readable file given with a second argument is not opened at all. The log, the file-name box
// and the file kind stay as they are with no argument.
TEST(WindowCreationTest, SeveralArgumentsAreIgnoredSilently) {
    LoaderBench b;
    std::string path = b.WriteHex("defs.hex", LoaderBench::UserImageBytes(0));
    EXPECT_TRUE(b.commands.OpenCommandLine({path, "extra"}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() + "\r\n\r\n");
    EXPECT_EQ(b.view.Box_(Box::kFileName), "");
    EXPECT_EQ(b.state.Files.fileType, kFileNone);
}

// The extension is matched whatever its case, and a name with a space is kept whole in the
// file-name box.
TEST(WindowCreationTest, ReadableFileInCapitalsIsOpened) {
    LoaderBench b;
    std::string path = b.WriteHex("My Keys.HEX", LoaderBench::UserImageBytes(0, 40));
    EXPECT_TRUE(b.commands.OpenCommandLine({path}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):"
                              "\r\n...File read successfully.");
    EXPECT_EQ(b.view.Box_(Box::kFileName), path);
    // Opening from the command line uses the singular wording "Definition"; the Open command uses
    // "Definitions", as the device file reader test shows.
    EXPECT_EQ(b.view.Box_(Box::kFileType), "User Custom Key Definition (.HEX)");
    EXPECT_EQ(b.state.Files.fileType, kFileHex);
    // 40 is the byte count given to UserImageBytes, read back as one image byte per line.
    EXPECT_EQ(b.state.Files.hexImage.length, 40);
    EXPECT_TRUE(b.state.FileReadOk);
    EXPECT_EQ(b.view.Label_(Label::kFileName), LabelColor::kGreen);
    EXPECT_EQ(b.view.Label_(Label::kFileType), LabelColor::kGreen);
}

// A missing file still sets its kind from the extension (.rom gives kFileRom), and the window
// still starts. Only the read flag and the red file-name label record the failure.
TEST(WindowCreationTest, UnreadableFileKeepsItsKindAndStartsUp) {
    LoaderBench b;
    EXPECT_TRUE(b.commands.OpenCommandLine({b.Path("missing.rom")}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):"
                              "\r\n...File read failed.\r\n ===> Cannot read \"" +
                              b.Path("missing.rom") + "\": No such file or directory.");
    EXPECT_EQ(b.state.Files.fileType, kFileRom);
    EXPECT_EQ(b.view.Box_(Box::kFileType), "Brontel ROM File");
    EXPECT_FALSE(b.state.FileReadOk);
    EXPECT_EQ(b.view.Label_(Label::kFileName), LabelColor::kRed);
}

// Only an unknown extension makes OpenCommandLine return false. The log gives the longer
// command-line message, and the file-type label turns red.
TEST(WindowCreationTest, UnknownExtensionEndsCreationWithoutStartUp) {
    LoaderBench b;
    EXPECT_FALSE(b.commands.OpenCommandLine({b.Path("notes.txt")}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):"
                              "\r\n... ERROR: INVALID FILE TYPE! *** Use HEX, ROM or CKD ***");
    EXPECT_EQ(b.state.Files.fileType, kFileNone);
    EXPECT_EQ(b.view.Label_(Label::kFileType), LabelColor::kRed);
}

// CompareUserImages compares the HEX and CKD images. Lengths 4 and 5 give a single prompt and stop
// there, before any byte is compared.
TEST(WindowCreationTest, DiagnosticCompareReportsEveryDifferentByte) {
    LoaderBench b;
    b.state.Files.hexImage.length = 4;
    b.state.Files.ckdImage.length = 5;
    b.commands.CompareUserImages();
    ASSERT_EQ(b.prompter.Records().size(), 1u);
    EXPECT_EQ(b.prompter.Records()[0].text, "File lengths do not match!");
    // The records are cleared so that the next count starts from zero.
    b.prompter.Clear();
    b.state.Files.ckdImage.length = 4;
    b.state.Files.ckdImage.data[1] = 9;
    b.state.Files.ckdImage.data[3] = 9;
    b.commands.CompareUserImages();
    // Bytes 1 and 3 differ, so two prompts appear, one for each differing byte; the second is
    // checked for its caption and text.
    ASSERT_EQ(b.prompter.Records().size(), 2u);
    EXPECT_EQ(b.prompter.Records()[1].caption, "File DEBUG");
    EXPECT_EQ(b.prompter.Records()[1].text, "File data does not match!");
}

}  // namespace
}  // namespace loader
