// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/base/child_process.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;

using CliRun = testsupport::ProgramRun;

// Runs kavlo-cli with arguments separated by blanks (test paths only: no quoting needed).
CliRun RunCli(const std::string& arguments) {
    // argv starts with the build-time KAVLO_CLI path. Splitting with >> breaks words at any blank,
    // so an argument holding a space would arrive as two arguments; the tests keep their paths
    // free of blanks for this reason.
    std::vector<std::string> argv{KAVLO_CLI};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) {
        argv.push_back(word);
    }
    // The folder exists only for this call. Its path is handed to RunProgram, and the returned run
    // already carries exitCode, out and err, which the callers read.
    TempFolder output;
    return testsupport::RunProgram(argv, output.File(""));
}

TEST(CompileCommand, ExitStatusAndJson) {
    TempFolder folder;
    const std::string defs = folder.File("defs.ckd");
    WriteText(defs, "[KEY1]\r\nKeyType=2\r\nLevel_1_Codes=4142\r\n");

    // --json goes before the command here. With no -o, the output is named after the input with
    // .hex in its place, which is what the "hex" field and the file read below expect.
    const CliRun ok = RunCli("--json compile " + defs);
    ASSERT_EQ(ok.exitCode, 0);
    const auto json = nlohmann::json::parse(ok.out);
    EXPECT_EQ(json["ok"], true);
    EXPECT_EQ(json["hex"], folder.File("defs.hex"));
    EXPECT_EQ(json["length"], 223);
    // The file text is expected to be six characters per unit of the reported length: 223 * 6 =
    // 1338.
    EXPECT_EQ(ReadText(folder.File("defs.hex")).size(), 223u * 6);

    // --json comes last here, after the command's own options, so it is accepted in either place.
    // The same input must give the same .hex through -o, and --save-ckd must write a non-empty
    // file.
    const CliRun options = RunCli("compile " + defs + " -o " + folder.File("o.hex") +
                                  " --save-ckd " + folder.File("o.ckd") + " --json");
    EXPECT_EQ(options.exitCode, 0);
    EXPECT_EQ(ReadText(folder.File("o.hex")), ReadText(folder.File("defs.hex")));
    EXPECT_FALSE(ReadText(folder.File("o.ckd")).empty());

    struct Case {
        std::string arguments;
        int exitCode;
    };
    // Exit 3 covers files that cannot be read or written: a missing input, or an output in a
    // folder that does not exist. Exit 2 covers usage errors: no file, an output that names the
    // input, or an unknown option.
    const Case failures[] = {
        {"compile " + folder.File("none.ckd"), 3},
        {"compile " + defs + " -o " + folder.File("no/o.hex"), 3},
        {"compile", 2},
        {"compile " + defs + " -o " + defs, 2},
        {"compile " + defs + " --bogus", 2},
    };
    for (const Case& c : failures) {
        // Streaming the arguments makes a failing case name itself.
        EXPECT_EQ(RunCli(c.arguments).exitCode, c.exitCode) << c.arguments;
    }
    const CliRun failedJson = RunCli("--json compile " + folder.File("none.ckd"));
    // A failed run with --json still prints parseable JSON, with ok set to false.
    EXPECT_EQ(nlohmann::json::parse(failedJson.out)["ok"], false);
}

// A file the system refuses is named with the system's own reason, not called missing.
TEST(CompileCommand, FileErrorsGiveTheSystemsReason) {
    TempFolder folder;
    const std::string defs = folder.File("defs.ckd");
    WriteText(defs, "[KEY1]\r\nLevel_1_Codes=41\r\n");
    // 300 characters plus ".ckd" passes the usual 255-byte limit on a name, so the open fails with
    // ENAMETOOLONG ("File name too long").
    const std::string longName = folder.File(std::string(300, 'n') + ".ckd");
    std::filesystem::create_directory(folder.File("closed"));
    WriteText(folder.File("closed/defs.ckd"), "[KEY1]\r\n");
    // With no permissions at all on the folder, a non-root process cannot reach the file inside
    // it.
    std::filesystem::permissions(folder.File("closed"), std::filesystem::perms::none);
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Each message is the quoted path followed by the system's strerror text. For example, defs +
    // "/x.ckd" treats a regular file as a folder, which gives "Not a directory". The read command
    // is checked for the same wording.
    std::vector<Case> cases = {
        {"compile " + longName, "Cannot read \"" + longName + "\": File name too long"},
        {"compile " + defs + "/x.ckd", "Cannot read \"" + defs + "/x.ckd\": Not a directory"},
        {"compile " + defs + " -o " + longName,
         "Cannot write \"" + longName + "\": File name too long"},
        {"compile " + folder.File("none.ckd"),
         "Cannot read \"" + folder.File("none.ckd") + "\": No such file or directory"},
        {"read " + longName, "Cannot read \"" + longName + "\": File name too long"},
    };
    // Root bypasses permission checks, so the open would succeed for root. The case is only added
    // for other users.
    if (::geteuid() != 0) {  // root may enter any folder
        cases.push_back(
            {"compile " + folder.File("closed/defs.ckd"),
             "Cannot read \"" + folder.File("closed/defs.ckd") + "\": Permission denied"});
    }
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, 3) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // This gives back owner access, because a folder with no permissions cannot be listed, so its
    // file could not be removed afterwards.
    std::filesystem::permissions(folder.File("closed"), std::filesystem::perms::owner_all);
}

TEST(CompileCommand, ReadOnlyFilesAreRefusedAndLinksWrittenThrough) {
    TempFolder folder;
    const std::string defs = folder.File("defs.ckd");
    WriteText(defs, "[KEY1]\r\nLevel_1_Codes=41\r\n");
    const std::string locked = folder.File("locked.ckd");
    WriteText(locked, "mine");
    // Only read permission is left. The run must fail with exit 3 and leave "mine" untouched.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    const CliRun refused = RunCli("compile " + defs + " --save-ckd " + locked);
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("\"" + locked + "\": the file is read-only"), std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadText(locked), "mine");

    std::filesystem::create_directory(folder.File("real"));
    // The link's target is relative, so it resolves from the link's own folder. It dangles until
    // the next line creates the target.
    std::filesystem::create_symlink("real/target.ckd", folder.File("link.ckd"));
    WriteText(folder.File("real/target.ckd"), "[KEY0]\r\n");
    ASSERT_EQ(RunCli("compile " + defs + " --save-ckd " + folder.File("link.ckd")).exitCode, 0);
    // Saving through the link must write into the target and leave the link a link, not replace it
    // with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.ckd")));
    EXPECT_NE(ReadText(folder.File("real/target.ckd")).find("Level_1_Codes=41"), std::string::npos);
}

}  // namespace
}  // namespace editor
