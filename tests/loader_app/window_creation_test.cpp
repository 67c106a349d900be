#include <gtest/gtest.h>

#include "loader_bench.h"

namespace loader {
namespace {

TEST(WindowCreationTest, NoArgumentLogsOnlyThePathLine) {
    LoaderBench b;
    EXPECT_TRUE(b.commands.FormCreate(b.DataFolder(), {}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() + "\r\n\r\n");
    EXPECT_EQ(b.state.Files.fileType, kFileNone);
    EXPECT_FALSE(b.state.FileReadOk);
    // The start-up sequence still runs: splash at 250 ms, identification at 1000 ms.
    EXPECT_EQ(b.view.timers, (std::vector<std::pair<StartupTimer, int>>{
                                 {StartupTimer::About, 250}, {StartupTimer::Startup, 1000}}));
}

TEST(WindowCreationTest, SeveralArgumentsAreIgnoredSilently) {
    LoaderBench b;
    std::string path = b.WriteHex("defs.hex", LoaderBench::UserImageBytes(0));
    EXPECT_TRUE(b.commands.FormCreate(b.DataFolder(), {path, "extra"}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() + "\r\n\r\n");
    EXPECT_EQ(b.view.Box_(Box::FileName), "");
    EXPECT_EQ(b.state.Files.fileType, kFileNone);
}

TEST(WindowCreationTest, ReadableFileInCapitalsIsOpened) {
    LoaderBench b;
    std::string path = b.WriteHex("My Keys.HEX", LoaderBench::UserImageBytes(0, 40));
    EXPECT_TRUE(b.commands.FormCreate(b.DataFolder(), {path}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):"
                              "\r\n...File read successfully.");
    EXPECT_EQ(b.view.Box_(Box::FileName), path);
    EXPECT_EQ(b.view.Box_(Box::FileType), "User Custom Key Definition (.HEX)");
    EXPECT_EQ(b.state.Files.fileType, kFileHex);
    EXPECT_EQ(b.state.Files.hexImage.length, 40);
    EXPECT_TRUE(b.state.FileReadOk);
    EXPECT_EQ(b.view.Label_(Label::FileName), LabelColor::Green);
    EXPECT_EQ(b.view.Label_(Label::FileType), LabelColor::Green);
}

TEST(WindowCreationTest, UnreadableFileKeepsItsKindAndStartsUp) {
    LoaderBench b;
    EXPECT_TRUE(b.commands.FormCreate(b.DataFolder(), {b.Path("missing.rom")}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):"
                              "\r\n...File read failed.");
    EXPECT_EQ(b.state.Files.fileType, kFileRom);
    EXPECT_EQ(b.view.Box_(Box::FileType), "Brontel ROM File");
    EXPECT_FALSE(b.state.FileReadOk);
    EXPECT_EQ(b.view.Label_(Label::FileName), LabelColor::Red);
    EXPECT_EQ(b.view.timers.size(), 2u);
}

TEST(WindowCreationTest, UnknownExtensionEndsCreationWithoutStartUp) {
    LoaderBench b;
    EXPECT_FALSE(b.commands.FormCreate(b.DataFolder(), {b.Path("notes.txt")}));
    EXPECT_EQ(b.view.log, "Path=" + b.DataFolder() +
                              "\r\n\r\nOpen data file (from command line):"
                              "\r\n... ERROR: INVALID FILE TYPE! *** Use HEX, ROM or CKD ***");
    EXPECT_EQ(b.state.Files.fileType, kFileNone);
    EXPECT_EQ(b.view.Label_(Label::FileType), LabelColor::Red);
    EXPECT_TRUE(b.view.timers.empty());
}

TEST(WindowCreationTest, DiagnosticCompareReportsEveryDifferentByte) {
    LoaderBench b;
    b.state.Files.hexImage.length = 4;
    b.state.Files.ckdImage.length = 5;
    b.commands.Button1Click();
    ASSERT_EQ(b.prompter.Records().size(), 1u);
    EXPECT_EQ(b.prompter.Records()[0].text, "File lengths do not match!");
    b.prompter.Clear();
    b.state.Files.ckdImage.length = 4;
    b.state.Files.ckdImage.data[1] = 9;
    b.state.Files.ckdImage.data[3] = 9;
    b.commands.Button1Click();
    ASSERT_EQ(b.prompter.Records().size(), 2u);
    EXPECT_EQ(b.prompter.Records()[1].caption, "File DEBUG");
    EXPECT_EQ(b.prompter.Records()[1].text, "File data does not match!");
}

}  // namespace
}  // namespace loader
