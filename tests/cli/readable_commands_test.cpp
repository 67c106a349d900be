// SPDX-License-Identifier: GPL-3.0-or-later
// show, diff and the text form as scripts and git use them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/base/child_process.h"
#include "tests/support/base/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;

// Path to the sample definition in the examples folder given at build time; the tests in this file
// only read it, and each edited copy is written elsewhere.
const std::string kSample = std::string(BRONTEL_EXAMPLES) + "/sample.ckd";

using CliRun = testsupport::ProgramRun;

// Runs kavlo-cli with arguments in folder (when one is given).
CliRun Cli(const std::vector<std::string>& arguments, const fs::path& folder = {}) {
    // Each call gets a fresh temporary folder of its own, so no two runs share it; RunProgram also
    // gets a 60-second limit and the folder to run in, which is an empty path by default.
    TempFolder output;
    // argv[0] is the program path and the caller's arguments follow it in order.
    std::vector<std::string> argv{KAVLO_CLI};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(argv, output.Path(), std::chrono::seconds(60), folder);
}

// A copy of the sample with a few changes a person makes over the years.
std::string RevisedSample() {
    std::string text = ReadText(kSample);
    // Only the first occurrence is replaced; when a piece is not found, the failure names the text
    // that was looked for.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // The edits change the baud rate, key 1's codes and name, one key's type, another key's codes
    // and an auto-repeat flag, which are the changes the diff tests read back. The patterns that
    // contain \r\n only match if the sample uses CRLF line ends.
    replace("Baud_Rate=4", "Baud_Rate=3");
    replace("Level_1_Codes=48656c6c6f2c20776f726c64210d0a", "Level_1_Codes=48690d");
    replace("Level_1_Name=Greeting", "Level_1_Name=Hi");
    // Section [KEY10] is the one reported as "Key 11" by show and diff, so sections count from
    // zero and the keys shown count from one.
    replace("[KEY10]\r\nKeyType=2", "[KEY10]\r\nKeyType=0");
    replace("Level_1_Codes=37\r\n", "Level_1_Codes=37400132\r\n");
    replace("L1_AutoRepeat=1\r\nLevel_1_Codes=20", "L1_AutoRepeat=0\r\nLevel_1_Codes=20");
    return text;
}

// show should print one line per property and one per level that holds anything.
TEST(ShowCommand, ListsPropertiesAndEveryLevelThatHoldsAnything) {
    const CliRun run = Cli({"show", kSample});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* line : {
             "Baud rate: 4 (19200 baud)\n",
             "Key 11: toggle key\n",
             "Key 1, level 1 \"Greeting\": Hello, world!{Enter}{LF}\n",
             "Key 4, level 1 \"E-mail address\": support@example.com\n",
             "Key 5, level 1 \"Paced A B C\": A{Delay 200 ms}B{Delay 500 ms}C\n",
             "Key 9, level 1 \"Backspace (repeats)\" (auto-repeat): {BS}\n",
             "Key 10, level 1 \"Space (repeats)\" (auto-repeat): {Space}\n",
         }) {
        // Each expected line is looked up as a substring, so the order of the lines and any extra
        // lines are not checked.
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    }
    // The same file with --json gives an object with ok, error set to null, properties keyed by
    // name and keys holding their levels.
    const CliRun json = Cli({"show", kSample, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto data = nlohmann::json::parse(json.out);
    EXPECT_EQ(data["ok"], true);
    EXPECT_EQ(data["error"], nullptr);
    EXPECT_EQ(data["properties"]["baud-rate"]["value"], 4);
    EXPECT_EQ(data["keys"][0]["key"], 1);
    EXPECT_EQ(data["keys"][0]["levels"][0]["macro"], "Hello, world!{Enter}{LF}");
    // 64 characters is the length of a SHA-256 digest written in hex.
    EXPECT_EQ(data["image"]["sha256"].get<std::string>().size(), 64u);

    TempFolder folder;
    // A missing input exits 3 and still prints JSON on stdout, with ok false and an error that
    // names the file.
    const CliRun missing = Cli({"show", "--json", folder.File("none.ckd")});
    EXPECT_EQ(missing.exitCode, 3);
    const auto failed = nlohmann::json::parse(missing.out);
    EXPECT_EQ(failed["ok"], false);
    EXPECT_NE(failed["error"].get<std::string>().find("none.ckd"), std::string::npos)
        << missing.out;
}

// .ckd -> text -> .ckd and back through the command line, and a .hex read back key by key.
TEST(ShowCommand, TextFormCompilesToTheSameImage) {
    TempFolder folder;
    // Round trip: the text form is compiled to k.hex and also saved as k.ckd, and the sample is
    // compiled straight to s.hex.
    const CliRun text = Cli({"show", "--text", kSample});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    WriteText(folder.File("keypad.txt"), text.out);
    ASSERT_EQ(Cli({"compile", folder.File("keypad.txt"), "-o", folder.File("k.hex"), "--save-ckd",
                   folder.File("k.ckd")})
                  .exitCode,
              0);
    ASSERT_EQ(Cli({"compile", kSample, "-o", folder.File("s.hex")}).exitCode, 0);
    // The two .hex files must match byte for byte, and the text form of the saved .ckd must match
    // the first text form exactly.
    EXPECT_EQ(ReadText(folder.File("k.hex")), ReadText(folder.File("s.hex")));
    EXPECT_EQ(Cli({"show", "--text", folder.File("k.ckd")}).out, text.out);

    // For a .hex, show leaves out the quoted level name that the .ckd form prints, so the line for
    // key 1 is expected without "Greeting".
    const CliRun hex = Cli({"show", folder.File("k.hex")});
    ASSERT_EQ(hex.exitCode, 0) << hex.err;
    EXPECT_NE(hex.out.find("Key 1, level 1: Hello, world!{Enter}{LF}\n"), std::string::npos)
        << hex.out;
    // The text form of a .hex holds only what the file holds: no download delay.
    const CliRun hexText = Cli({"show", "--text", folder.File("k.hex")});
    ASSERT_EQ(hexText.exitCode, 0) << hexText.err;
    EXPECT_EQ(hexText.out.find("download-delay"), std::string::npos) << hexText.out;
    // The .ckd text form does contain download-delay, so the check before it cannot pass just
    // because that line is never printed.
    EXPECT_NE(text.out.find("download-delay"), std::string::npos) << text.out;
    // diff compares by content across formats: the sample and the .hex built from its text form
    // compare equal, exit 0.
    const CliRun same = Cli({"diff", kSample, folder.File("k.hex")});
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;

    WriteText(folder.File("bad.txt"), "brontel-keypad-text 1\nkey 3 level 1 = ab{Delay 3 ms}\n");
    const CliRun bad = Cli({"compile", folder.File("bad.txt")});
    EXPECT_EQ(bad.exitCode, 3);
    // compile rejects a 3 ms delay with exit 3, and the message gives its line and column.
    EXPECT_NE(bad.err.find("line 2, column 19: a delay is"), std::string::npos) << bad.err;
    // Nothing is written when compile fails, so no bad.hex appears beside the input.
    EXPECT_FALSE(fs::exists(folder.File("bad.hex")));
}

TEST(DiffCommand, ReadsAsAPersonWouldWriteIt) {
    TempFolder folder;
    WriteText(folder.File("revised.ckd"), RevisedSample());
    // diff exits 1 when the files differ, 0 when they are the same and 2 when a file cannot be
    // read.
    const CliRun run = Cli({"diff", kSample, folder.File("revised.ckd")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The expected output has two header lines, then one line per change: properties first, then
    // keys in ascending order. Within key 1 the macro comes before the name, and the trailing "The
    // images differ (" is compared only up to its parenthesis.
    const std::string expected = "--- " + kSample + "\n+++ " + folder.File("revised.ckd") +
                                 "\n"
                                 "Baud rate: 4 (19200 baud) -> 3 (9600 baud)\n"
                                 "Key 1, level 1: Hello, world!{Enter}{LF} -> Hi{Enter}\n"
                                 "Key 1, level 1 name: \"Greeting\" -> \"Hi\"\n"
                                 "Key 10, level 1 auto-repeat: on -> off\n"
                                 "Key 11 type: toggle -> normal\n"
                                 "Key 14, level 1: 7 -> 7{Delay 200 ms}\n"
                                 "The images differ (";
    EXPECT_EQ(run.out.substr(0, expected.size()), expected) << run.out;
    const CliRun json = Cli({"diff", "--json", kSample, folder.File("revised.ckd")});
    EXPECT_EQ(json.exitCode, 1);
    const auto data = nlohmann::json::parse(json.out);
    EXPECT_EQ(data["ok"], true);  // compared; they differ
    EXPECT_EQ(data["imagesSame"], false);
    // differences[0] is the baud-rate property, and differences[1] is key 1 with the new macro
    // under "b".
    EXPECT_EQ(data["differences"][0]["property"], "baud-rate");
    EXPECT_EQ(data["differences"][1]["key"], 1);
    EXPECT_EQ(data["differences"][1]["b"], "Hi{Enter}");

    EXPECT_EQ(Cli({"diff", kSample, kSample}).exitCode, 0);
    // A missing file gives 2 here, whereas show gives 3 for a missing file.
    EXPECT_EQ(Cli({"diff", kSample, folder.File("none.ckd")}).exitCode, 2);
}

TEST(DiffCommand, GitShowsDefinitionChangesReadably) {
    TempFolder repo;
    // git runs with a throwaway identity, no system config and HOME set to the repository, so the
    // machine's own git settings are not read. Its output goes to files in a temporary folder, and
    // a timeout becomes -1 through value_or.
    auto git = [&](const std::vector<std::string>& args) {
        std::vector<std::string> argv{"git", "-c", "user.name=t", "-c", "user.email=t@example.com"};
        argv.insert(argv.end(), args.begin(), args.end());
        TempFolder output;
        testsupport::Child child(argv, output.Path() / "out", output.Path() / "err",
                                 {"GIT_CONFIG_NOSYSTEM=1", "HOME=" + repo.File("")}, repo.Path());
        CliRun run;
        run.exitCode = child.Wait(std::chrono::seconds(60)).value_or(-1);
        run.out = ReadText(output.Path() / "out");
        run.err = ReadText(output.Path() / "err");
        return run;
    };
    ASSERT_EQ(git({"init", "-q", "."}).exitCode, 0);
    ASSERT_EQ(git({"config", "diff.ckd.textconv", std::string(KAVLO_CLI) + " show"}).exitCode, 0);
    WriteText(repo.File(".gitattributes"), "*.ckd diff=ckd\n");
    WriteText(repo.File("till.ckd"), ReadText(kSample));
    ASSERT_EQ(git({"add", "."}).exitCode, 0);
    ASSERT_EQ(git({"commit", "-q", "-m", "first"}).exitCode, 0);
    // The working copy is overwritten with the edited sample after the first commit, so git diff
    // compares it with the committed version.
    WriteText(repo.File("till.ckd"), RevisedSample());
    const CliRun diff = git({"diff"});
    ASSERT_EQ(diff.exitCode, 0) << diff.err;
    // Each pattern begins with '\n' so that the '-' or '+' git adds must sit at the start of a
    // line.
    for (const char* line : {"\n-Baud rate: 4 (19200 baud)\n", "\n+Baud rate: 3 (9600 baud)\n",
                             "\n-Key 1, level 1 \"Greeting\": Hello, world!{Enter}{LF}\n",
                             "\n+Key 1, level 1 \"Hi\": Hi{Enter}\n"}) {
        EXPECT_NE(diff.out.find(line), std::string::npos) << line << "\nin:\n" << diff.out;
    }
    // No raw ini key appears in the diff, which shows that git diffed the textconv output rather
    // than the file itself.
    EXPECT_EQ(diff.out.find("Level_1_Codes"), std::string::npos) << diff.out;
}

}  // namespace
