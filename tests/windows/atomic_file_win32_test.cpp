// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "common/atomic_file.h"
#include "common/data_folder.h"
#include "common/file_read.h"
#include "common/utf8_path.h"
#include "common/windows_text_win32.h"
#include "tests/support/base/temp_folder.h"

namespace common {
namespace {

// A name with letters of three scripts: UTF-8 inside, UTF-16 at the system.
const std::string kName = "\xC3\x84pfel-\xD0\x96\xD1\x83\xD0\xBA-\xE6\x9D\xB1.ckd";

// Writing twice checks that a replace works on a non-ASCII name as well as a first write.
TEST(Win32FilesTest, ReplacesAndReadsANonAsciiPath) {
    testsupport::TempFolder folder;
    // The folder path and the name both go through Utf8String and Utf8Path, so the test exercises
    // the UTF-8 to UTF-16 handoff and not a native wide path.
    const std::string path = Utf8String(Utf8Path(Utf8String(folder.Path())) / Utf8Path(kName));
    WriteFileAtomically(path, "first\n");
    WriteFileAtomically(path, "second\n");
    std::string contents;
    ASSERT_EQ(ReadFileInto(path, contents), FileReadStatus::kOk);
    EXPECT_EQ(contents, "second\n");
    // The system sees the name as written, and nothing else is left in the folder.
    const std::wstring wide = Widen(path);
    EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
    // A count of one means the atomic write left no temporary or backup file beside the target.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST(Win32FilesTest, ARefusedReplaceLeavesTheFileAsItWas) {
    testsupport::TempFolder folder;
    const std::string path = folder.Write("locked.hex", "kept\n");
    // The read-only attribute makes the replace fail; the expected error is EACCES and a message
    // naming read-only.
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY);
    try {
        WriteFileAtomically(path, "lost\n");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const FileError& e) {
        EXPECT_EQ(e.code().value(), EACCES);
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    // The attribute is cleared before the file is read back and before the TempFolder removes its
    // folder.
    SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    std::string contents;
    ReadFileInto(path, contents);
    EXPECT_EQ(contents, "kept\n");

    EXPECT_EQ(ReadFileInto(folder.File("missing.hex"), contents), FileReadStatus::kMissing);
    int error = 0;
    // A folder passed as a file reports kFolder, and the optional out parameter receives EISDIR.
    EXPECT_EQ(ReadFileInto(Utf8String(folder.Path()), contents, &error), FileReadStatus::kFolder);
    EXPECT_EQ(error, EISDIR);
}

TEST(Win32FilesTest, WindowsErrorsBecomeTheErrnoValuesTheMessagesUse) {
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_FILE_NOT_FOUND), ENOENT);
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_ACCESS_DENIED), EACCES);
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_SHARING_VIOLATION), EBUSY);
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_DISK_FULL), ENOSPC);
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_NOT_READY), EIO);
}

TEST(Win32FilesTest, TheDataFolderIsInTheUsersDocuments) {
    const std::string folder = DataFolder();
    EXPECT_TRUE(folder.ends_with("\\Quorvel\\Padwright317\\")) << folder;
    EXPECT_NE(folder.find("Documents"), std::string::npos) << folder;
    // Widen then Narrow must give back the same UTF-8 bytes.
    EXPECT_EQ(Narrow(Widen(kName)), kName);
}

}  // namespace
}  // namespace common
