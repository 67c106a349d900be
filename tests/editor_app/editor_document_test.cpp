// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/editor_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/atomic_file.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Returns whatever common::ReadWholeFile put into text; the call's result is ignored.
std::string ReadText(const std::string& path) {
    std::string text;
    common::ReadWholeFile(path, text);
    return text;
}

const char* const kDocumentDefinition =
    "[GLOBAL_PARAMETERS]\r\nDOWNLOAD_DELAY=20\r\n[KEY2]\r\nKeyType=1\r\nLevel_1_Codes=41\r\n";

// Follows one document through Open, Save As and New. Open loads the model and sets the name
// without writing anything. Save As moves the name and the download path to the new file and
// clears pending changes. New clears the name, the download path and the pending flag, and empties
// the model.
TEST(EditorDocument, OpenNewAndSaveAsKeepNameDownloadFileAndPendingChanges) {
    testsupport::TempFolder folder;
    const std::string ckd = folder.Write("defs.ckd", kDocumentDefinition);
    TKeypadClass model;
    EditorDocument document(model);
    EXPECT_FALSE(document.HasName());
    EXPECT_EQ(document.FileName(), kUntitled);

    ASSERT_TRUE(document.Open(ckd).Ok());
    // Key 2 at level index 0 is the Level_1_Codes line of KEY2 in the definition, which holds one
    // code.
    model.SetKey(2);
    model.SetLevel(0);
    EXPECT_EQ(model.CodeCount(), 1);
    EXPECT_TRUE(document.HasName());
    EXPECT_EQ(document.FileName(), ckd);
    // The path itself: whoever starts the loader passes it as one argument.
    EXPECT_EQ(document.DownloadPath(), folder.File("defs.hex"));
    EXPECT_FALSE(fs::exists(folder.File("defs.hex")));  // Open writes nothing

    document.SetChangesPending(true);
    const std::string other = folder.File("other.ckd");
    const SaveOutcome saved = document.SaveAs(other, "");
    ASSERT_TRUE(saved.Saved()) << saved.definition.message;
    ASSERT_TRUE(saved.download.Ok()) << saved.download.message;
    EXPECT_FALSE(document.ChangesPending());
    EXPECT_EQ(document.FileName(), other);
    EXPECT_EQ(document.DownloadPath(), folder.File("other.hex"));
    EXPECT_FALSE(ReadText(folder.File("other.hex")).empty());

    document.SetChangesPending(true);
    document.New();
    EXPECT_FALSE(document.HasName());
    EXPECT_TRUE(document.DownloadPath().empty());
    EXPECT_FALSE(document.ChangesPending());
    model.SetKey(2);
    model.SetLevel(0);
    EXPECT_EQ(model.CodeCount(), 0);
}

// A missing file and a folder given as a file both fail. The name, the download path and the
// pending flag stay as they were after the first Open.
TEST(EditorDocument, AFailedOpenChangesNothing) {
    testsupport::TempFolder folder;
    TKeypadClass model;
    EditorDocument document(model);
    ASSERT_TRUE(document.Open(folder.Write("defs.ckd", kDocumentDefinition)).Ok());
    document.SetChangesPending(true);

    EXPECT_EQ(document.Open(folder.File("missing.ckd")).status, FileResult::kNotFound);
    fs::create_directory(folder.File("folder.ckd"));
    EXPECT_EQ(document.Open(folder.File("folder.ckd")).status, FileResult::kFailed);

    EXPECT_EQ(document.FileName(), folder.File("defs.ckd"));
    EXPECT_EQ(document.DownloadPath(), folder.File("defs.hex"));
    EXPECT_TRUE(document.ChangesPending());
}

// A name whose download file is the definition itself is refused before anything is written;
// a download file that cannot be written leaves the definition unwritten too.
TEST(EditorDocument, SaveAsRefusesItsOwnDownloadFileAndWritesBothOrNeither) {
    testsupport::TempFolder folder;
    TKeypadClass model;
    EditorDocument document(model);
    document.SetChangesPending(true);

    // Given defs.hex as the definition name, the document would get defs.hex as its download file
    // too, so SaveAs refuses and quotes the name.
    const SaveOutcome refused = document.SaveAs(folder.File("defs.hex"), "");
    EXPECT_FALSE(refused.Saved());
    EXPECT_NE(refused.definition.message.find("\"defs.hex\""), std::string::npos)
        << refused.definition.message;
    EXPECT_FALSE(fs::exists(folder.File("defs.hex")));
    EXPECT_TRUE(document.ChangesPending());

    fs::create_directory(folder.File("blocked.hex"));  // the export cannot replace a folder
    // blocked.ckd itself could be written, but its download file cannot replace the folder. The
    // message names the blocked path and says that neither file changed.
    const SaveOutcome halfway = document.SaveAs(folder.File("blocked.ckd"), "");
    EXPECT_FALSE(halfway.Saved());
    EXPECT_NE(halfway.definition.message.find("\"" + folder.File("blocked.hex") + "\""),
              std::string::npos)
        << halfway.definition.message;
    EXPECT_NE(halfway.definition.message.find("Neither blocked.ckd nor blocked.hex was changed."),
              std::string::npos)
        << halfway.definition.message;
    EXPECT_FALSE(fs::exists(folder.File("blocked.ckd")));
    EXPECT_TRUE(fs::is_directory(folder.File("blocked.hex")));
    EXPECT_TRUE(document.ChangesPending());
    // The download path stays empty because the document never got a name.
    EXPECT_TRUE(document.DownloadPath().empty());
    // Only the blocked.hex folder remains, so any temporary file made for the pair was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1)
        << "temporary files left behind";
}

// ReplacesDefinition tells whether writing the download path would overwrite the definition. The
// cases check this by file identity, through links and other spellings of a path, as well as by
// name, including a name that does not exist yet.
TEST(EditorDocument, ReplacesDefinitionSeesEveryNameOfTheSameFile) {
    testsupport::TempFolder folder;
    const std::string ckd = folder.Write("defs.ckd", kDocumentDefinition);
    fs::create_symlink(ckd, folder.File("link.hex"));
    fs::create_hard_link(ckd, folder.File("hard.hex"));
    const struct {
        std::string hex;
        std::string definition;
        bool replaces;
    } cases[] = {
        {folder.File("defs.hex"), folder.File("defs.hex"), true},   // a name ending in hex
        {folder.File("new.hex"), folder.File("new.hex"), true},     // not there yet
        {folder.File("link.hex"), ckd, true},                       // a symbolic link to it
        {folder.File("hard.hex"), ckd, true},                       // a hard link
        {folder.File("./defs.ckd"), ckd, true},                     // another spelling
        {folder.File("defs.hex"), ckd, false},                      // the usual pair
        {folder.File("defs.HEX"), folder.File("defs.hex"), false},  // case counts (not on Windows)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplacesDefinition(c.hex, c.definition), c.replaces)
            << c.hex << " / " << c.definition;
    }
}

}  // namespace
}  // namespace editor
