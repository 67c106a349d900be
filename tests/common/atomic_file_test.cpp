// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "common/profile_file.h"
#include "tests/support/base/child_process.h"

namespace common {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder; dir_ must stay declared after temp_, because members
// are initialised in declaration order and dir_ reads temp_.Path().
class AtomicFileTest : public ::testing::Test {
protected:
    // A failed read is recorded as a non-fatal failure naming the path, and the empty string is
    // returned so the test can go on.
    std::string Read(const fs::path& path) {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path.string(), text)) << path;
        return text;
    }
    // Names in the folder, sorted.
    std::vector<std::string> Names(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorting makes the result independent of directory iteration order, so it can be compared
        // with a fixed vector.
        std::sort(names.begin(), names.end());
        return names;
    }
    testsupport::TempFolder temp_;
    fs::path dir_ = temp_.Path();
};

// The id of a process that has ended.
pid_t GonePid() {
    // The child returns at once, and Wait reaps it, so the id no longer belongs to a running
    // process.
    testsupport::Child child([] { return 0; });
    const pid_t pid = child.Pid();
    child.Wait();
    return pid;
}

TEST_F(AtomicFileTest, ReplacesContentsAndLeavesNoTemporaryFile) {
    std::string path = (dir_ / "a.ini").string();
    WriteFileAtomically(path, "old");
    WriteFileAtomically(path, "new contents");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, "new contents");
    // Exactly one entry means no temporary file was left beside a.ini after the two saves.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFolderIsNoFileToRead) {
    fs::create_directories(dir_ / "keys.ckd");
    std::string text = "unchanged";
    // A folder at the path must make the read fail and leave the output string untouched.
    EXPECT_FALSE(ReadWholeFile((dir_ / "keys.ckd").string(), text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(ProfileFile((dir_ / "keys.ckd").string()).Exists());
}

TEST_F(AtomicFileTest, WholeFileReadTakesNoMoreMemoryThanTheFile) {
    // Growing the string to find the end would double it: 2 MB for a 1 MB file.
    const std::string path = (dir_ / "big.rom").string();
    const std::string contents(1 << 20, 'x');
    WriteFileAtomically(path, contents);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, contents);
    // The 64 bytes of slack allow for allocator rounding; a reader that grew its buffer by
    // doubling would end near 2 MB.
    EXPECT_LE(text.capacity(), contents.size() + 64);
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndNamesTheFile) {
    // Root bypasses directory permission bits, so the write below would not fail.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores directory permissions";
    }
    std::string path = (dir_ / "a.ckd").string();
    WriteFileAtomically(path, "keep me");
    // Without write permission on the folder, no temporary file can be created there, while the
    // old file stays readable. The error text must contain the target path.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    try {
        WriteFileAtomically(path, "lost");
        FAIL() << "expected an error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, "keep me");
}

TEST_F(AtomicFileTest, ReadOnlyFileIsRefusedAndLeftAsItWas) {
    // Root may write a 0444 file: the refusal must come from its permissions, not from EACCES.
    const fs::path path = dir_ / "locked.ckd";
    WriteFileAtomically(path.string(), "keep me");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one type and fit in one initializer list; both routes must give the same message and leave
    // bytes, mode and folder unchanged.
    for (auto write : {+[](const std::string& p) { WriteFileAtomically(p, "lost"); },
                       +[](const std::string& p) {
                           ProfileFile file(p);
                           file.WriteString("S", "k", "1");
                           file.Save();
                       }}) {
        try {
            write(path.string());
            ADD_FAILURE() << "expected a refusal";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write \"" + path.string() + "\": the file is read-only");
        }
        EXPECT_EQ(Read(path), "keep me");
        EXPECT_EQ(fs::status(path).permissions(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(Names(dir_), std::vector<std::string>{"locked.ckd"});
    }
}

TEST_F(AtomicFileTest, SymbolicLinksAreWrittenThrough) {
    fs::create_directories(dir_ / "real");
    fs::create_directories(dir_ / "links");
    WriteFileAtomically((dir_ / "real" / "defs.ckd").string(), "old");
    // The relative link resolves from its own folder, links, so it reaches real/defs.ckd;
    // absolute.ckd adds a second hop.
    fs::create_symlink("../real/defs.ckd", dir_ / "links" / "relative.ckd");
    fs::create_symlink(dir_ / "links" / "relative.ckd", dir_ / "absolute.ckd");

    WriteFileAtomically((dir_ / "absolute.ckd").string(), "through two links");
    EXPECT_TRUE(fs::is_symlink(dir_ / "absolute.ckd"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "links" / "relative.ckd"));
    EXPECT_EQ(Read(dir_ / "real" / "defs.ckd"), "through two links");
    // Both links survive and real holds only defs.ckd, so the new contents were written at the
    // final target and not over a link.
    EXPECT_EQ(Names(dir_ / "real"), std::vector<std::string>{"defs.ckd"});

    // A link to a read-only file is refused like the file itself.
    fs::permissions(dir_ / "real" / "defs.ckd", fs::perms::owner_read);
    EXPECT_THROW(WriteFileAtomically((dir_ / "links" / "relative.ckd").string(), "x"), FileError);
    EXPECT_EQ(Read(dir_ / "real" / "defs.ckd"), "through two links");

    // A link that points to itself cannot be resolved, and the save must report this as FileError.
    fs::create_symlink("loop.ckd", dir_ / "loop.ckd");
    EXPECT_THROW(WriteFileAtomically((dir_ / "loop.ckd").string(), "x"), FileError);
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfTheSameFileAreRemoved) {
    const std::string gone = std::to_string(GonePid());
    // A stale name has a leading dot, the target's name, ".saving-", a pid with no running
    // process, a dash and six characters; each kept name breaks one of these.
    const std::vector<std::string> stale = {".a.ckd.saving-" + gone + "-Xy12Zq"};
    const std::vector<std::string> kept = {
        ".a.ckd.saving-1-Xy12Zq",             // its writer (pid 1) is still running
        ".b.ckd.saving-" + gone + "-Xy12Zq",  // another file's
        ".a.ckd.saving-" + gone + "-toolong",
        "a.ckd.saving-" + gone + "-Xy12Zq",
    };
    for (const auto& names : {stale, kept}) {
        for (const std::string& name : names) {
            WriteFileAtomically((dir_ / name).string(), "left over");
        }
    }
    // Saving a.ckd is what clears its stale temporary files; the leftovers above are ordinary
    // files named like them.
    WriteFileAtomically((dir_ / "a.ckd").string(), "saved");
    std::vector<std::string> expected = kept;
    expected.push_back("a.ckd");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir_), expected);
}

TEST_F(AtomicFileTest, LongestLegalNameCanBeSaved) {
    const long nameMax = pathconf(dir_.c_str(), _PC_NAME_MAX);
    // The name is exactly the folder's limit, so any temporary name made by adding to it would be
    // too long, yet both saves must succeed.
    const std::string name = std::string(static_cast<size_t>(nameMax) - 4, 'n') + ".ckd";
    WriteFileAtomically((dir_ / name).string(), "one");
    WriteFileAtomically((dir_ / name).string(), "two");
    EXPECT_EQ(Read(dir_ / name), "two");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{name});
}

TEST_F(AtomicFileTest, TerminationDuringTheWriteLeavesNoTemporaryFile) {
    const fs::path path = dir_ / "big.ckd";
    WriteFileAtomically(path.string(), "old");
    // 8 MB makes the write last long enough for its temporary file to be seen.
    const std::string big(8 << 20, 'b');
    testsupport::Child writer([&] {
        WriteFileAtomically(path.string(), big);
        return 0;
    });
    // Terminate the writer as soon as its temporary file shows (or once it has finished).
    for (int i = 0; i < 2000 && Names(dir_).size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.Terminate();
    // The writer must end through SIGTERM, which Wait is expected to report as 128 + SIGTERM.
    EXPECT_EQ(writer.Wait(), 128 + SIGTERM);
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"big.ckd"});
    const std::string text = Read(path);
    // The target holds either all of the old or all of the new contents, never a partial write.
    EXPECT_TRUE(text == "old" || text == big) << text.size();
}

TEST_F(AtomicFileTest, SaveIntoMissingFolderThrows) {
    ProfileFile f((dir_ / "missing" / "Kavlo.ini").string());
    f.WriteInteger("S", "k", 1);
    // Save must throw rather than create the missing folder.
    EXPECT_THROW(f.Save(), std::system_error);
}

}  // namespace
}  // namespace common
