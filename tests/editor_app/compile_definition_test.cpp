// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/compile_definition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor/files/definition_file.h"
#include "editor/files/download_file.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

using testsupport::ReadText;
using testsupport::TempFolder;
using testsupport::WriteText;

// A definition the editor could have written, with level keys and a prefix character.
const char* const kCompiledDefinition =
    "[GLOBAL_PARAMETERS]\r\nDOWNLOAD_DELAY=20\r\nCDC_Serial_No=4321\r\n"
    "[KEY2]\r\nKeyType=2\r\nL1_AutoRepeat=1\r\nLevel_1_Codes=414001324040\r\n"
    "[KEY8]\r\nKeyType=1\r\nLevel_2_Codes=61400962\r\nLevel_2_Name=b\r\n";

// Compiling with no output paths must yield the same .hex that the editor exports after open and
// save, named after the input. Giving an output path and a copy path writes those files instead,
// and the copy must match the editor's saved .ckd.
TEST(CompileDefinition, WritesWhatTheEditorsSaveWrites) {
    TempFolder folder;
    const std::string input = folder.File("defs.ckd");
    WriteText(input, kCompiledDefinition);

    // The editor: open, save, export next to the saved file.
    TKeypadClass model;
    ASSERT_TRUE(LoadDefinitionFile(model, input).Ok());
    const std::string editorCkd = folder.File("editor.ckd");
    ASSERT_TRUE(SaveDefinitionFile(model, editorCkd).Ok());
    ASSERT_TRUE(ExportDownloadFile(model, DownloadPathFor(editorCkd), "").Ok());

    const CompileOutcome plain = CompileDefinition({input, "", ""});
    ASSERT_EQ(plain.status, CompileOutcome::kOk) << plain.message;
    EXPECT_EQ(plain.hexPath, folder.File("defs.hex"));
    EXPECT_EQ(ReadText(plain.hexPath), ReadText(folder.File("editor.hex")));
    // The download file takes six characters per byte, so length is the number of bytes written.
    EXPECT_EQ(plain.length * 6, ReadText(plain.hexPath).size());

    const CompileOutcome saved =
        CompileDefinition({input, folder.File("out.hex"), folder.File("copy.ckd")});
    ASSERT_EQ(saved.status, CompileOutcome::kOk) << saved.message;
    EXPECT_EQ(ReadText(folder.File("out.hex")), ReadText(folder.File("editor.hex")));
    EXPECT_EQ(ReadText(folder.File("copy.ckd")), ReadText(editorCkd));
}

// The codes are 100 pairs of 41 followed by 20 pairs of 42, which makes 120 bytes. The cut file
// keeps only the first 200 hex characters, that is the first 100 bytes.
TEST(CompileDefinition, WarnsOfAMacroCutToWhatFits) {
    TempFolder folder;
    std::string codes;
    for (int i = 0; i < 120; ++i) {
        codes += i < 100 ? "41" : "42";
    }
    const std::string input = folder.File("long.ckd");
    WriteText(input, "[KEY5]\r\nLevel_2_Codes=" + codes + "\r\n");
    const std::string cut = folder.File("cut.ckd");
    WriteText(cut, "[KEY5]\r\nLevel_2_Codes=" + codes.substr(0, 200) + "\r\n");

    // The editor's Open stays silent about it.
    TKeypadClass model;
    const FileResult opened = LoadDefinitionFile(model, input);
    ASSERT_TRUE(opened.Ok());
    EXPECT_TRUE(opened.warnings.empty());

    const CompileOutcome outcome = CompileDefinition({input, "", ""});
    ASSERT_EQ(outcome.status, CompileOutcome::kOk) << outcome.message;
    ASSERT_EQ(outcome.warnings.size(), 1u);
    EXPECT_NE(outcome.warnings[0].find("key 5, level 2"), std::string::npos) << outcome.warnings[0];
    EXPECT_NE(outcome.warnings[0].find(input), std::string::npos);
    // The bytes are those of the first 100.
    ASSERT_EQ(CompileDefinition({cut, "", ""}).warnings.size(), 0u);
    EXPECT_EQ(ReadText(folder.File("long.hex")), ReadText(folder.File("cut.hex")));
}

TEST(CompileDefinition, RefusesAFileLargerThanAnyDefinition) {
    TempFolder folder;
    const std::string input = folder.File("big.ckd");
    WriteText(input, kCompiledDefinition);
    // Resizing pads the file with zero bytes to one byte over 16 MiB. The refusal must therefore
    // come from the size alone, before any .hex is written.
    std::filesystem::resize_file(input, 16 * 1024 * 1024 + 1);
    const CompileOutcome outcome = CompileDefinition({input, "", ""});
    EXPECT_EQ(outcome.status, CompileOutcome::kFailed);
    EXPECT_NE(outcome.message.find("larger than 16 MB"), std::string::npos) << outcome.message;
    EXPECT_FALSE(std::filesystem::exists(folder.File("big.hex")));
}

TEST(CompileDefinition, FailuresNameTheFileAndWriteNothing) {
    TempFolder folder;
    const std::string input = folder.File("defs.ckd");

    // A missing input, a file with no key section the definition reader accepts, and an output
    // inside a folder that does not exist each fail with the path in the message.
    CompileOutcome missing = CompileDefinition({input, "", ""});
    EXPECT_EQ(missing.status, CompileOutcome::kFailed);
    EXPECT_NE(missing.message.find(input), std::string::npos);

    WriteText(input, "[KEYS]\r\n");
    CompileOutcome unreadable = CompileDefinition({input, "", ""});
    EXPECT_EQ(unreadable.status, CompileOutcome::kFailed);
    EXPECT_NE(unreadable.message.find(input), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.File("defs.hex")));

    WriteText(input, kCompiledDefinition);
    CompileOutcome noFolder = CompileDefinition({input, folder.File("no/x.hex"), ""});
    EXPECT_EQ(noFolder.status, CompileOutcome::kFailed);
    EXPECT_NE(noFolder.message.find("no/x.hex"), std::string::npos);

    // Arguments that would write the download file over a definition.
    EXPECT_EQ(CompileDefinition({input, input, ""}).status, CompileOutcome::kBadArguments);
    const std::string hexInput = folder.File("defs.hex");
    WriteText(hexInput, kCompiledDefinition);
    EXPECT_EQ(CompileDefinition({hexInput, "", ""}).status, CompileOutcome::kBadArguments);
    EXPECT_EQ(CompileDefinition({input, folder.File("a.hex"), folder.File("a.hex")}).status,
              CompileOutcome::kBadArguments);
    EXPECT_EQ(ReadText(input), kCompiledDefinition);
    EXPECT_EQ(ReadText(hexInput), kCompiledDefinition);
}

}  // namespace
}  // namespace editor
