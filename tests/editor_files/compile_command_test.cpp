/*
 * Runs the command-line tool as a child process on a definition written into a temporary folder.
 * It checks the exit status, the JSON report on standard output and the files the tool writes. A
 * compile writes the hex file beside the input, or at the -o path, and --save-ckd also saves the
 * definition. Status 1 marks files that cannot be read or written, and status 2 marks bad
 * arguments. With --json, a failed compile still prints a report with ok set to false.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/editor_files/temp_folder.h"
#include "tests/support/child_process.h"

namespace editor {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteText;

using CliRun = testsupport::ProgramRun;

// Runs kavlo-cli with arguments separated by blanks (test paths only: no quoting needed).
CliRun RunCli(const std::string& arguments) {
    // Argument zero is the program path. The rest are split on whitespace, so a path with blanks
    // would fall apart into several arguments.
    std::vector<std::string> argv{KAVLO_CLI};
    std::istringstream words(arguments);
    for (std::string word; words >> word;) {
        argv.push_back(word);
    }
    TempFolder output;
    return testsupport::RunProgram(argv, output.File(""));
}

TEST(CompileCommand, ExitStatusAndJson) {
    TempFolder folder;
    const std::string defs = folder.File("defs.ckd");
    WriteText(defs, "[KEY1]\r\nKeyType=2\r\nLevel_1_Codes=4142\r\n");

    const CliRun ok = RunCli("--json compile " + defs);
    ASSERT_EQ(ok.exitCode, 0);
    const auto json = nlohmann::json::parse(ok.out);
    EXPECT_EQ(json["ok"], true);
    EXPECT_EQ(json["hex"], folder.File("defs.hex"));
    // The report gives a length of 223, and the hex file's text is exactly six characters for each
    // unit of that length.
    EXPECT_EQ(json["length"], 223);
    EXPECT_EQ(ReadText(folder.File("defs.hex")).size(), 223u * 6);

    // --json may also come after the other options, and the -o file must match the default hex
    // file byte for byte.
    const CliRun options = RunCli("compile " + defs + " -o " + folder.File("o.hex") +
                                  " --save-ckd " + folder.File("o.ckd") + " --json");
    EXPECT_EQ(options.exitCode, 0);
    EXPECT_EQ(ReadText(folder.File("o.hex")), ReadText(folder.File("defs.hex")));
    EXPECT_FALSE(ReadText(folder.File("o.ckd")).empty());

    struct Case {
        std::string arguments;
        int exitCode;
    };
    // Status 1 means the input is missing or the output folder does not exist. Status 2 means no
    // input, an output that is the input itself, or an unknown option.
    const Case failures[] = {
        {"compile " + folder.File("none.ckd"), 1},
        {"compile " + defs + " -o " + folder.File("no/o.hex"), 1},
        {"compile", 2},
        {"compile " + defs + " -o " + defs, 2},
        {"compile " + defs + " --bogus", 2},
    };
    for (const Case& c : failures) {
        EXPECT_EQ(RunCli(c.arguments).exitCode, c.exitCode) << c.arguments;
    }
    const CliRun failedJson = RunCli("--json compile " + folder.File("none.ckd"));
    EXPECT_EQ(nlohmann::json::parse(failedJson.out)["ok"], false);
}

}  // namespace
}  // namespace editor
