// SPDX-License-Identifier: GPL-3.0-or-later
// Save writes a definition and its download file as a pair: on a disk that holds one of them
// but not both, neither file changes.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/app/compile_definition.h"
#include "editor/app/editor_document.h"
#include "editor/files/definition_file.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadText;
using testsupport::TempFolder;

// Every macro at its 100 bytes: a .ckd of about 12 KB and a .hex of 30 KB.
TKeypadClass FullDefinition() {
    // Starts each macro at position 0 and inserts 100 bytes of 'A' plus the key index; the result
    // of InsertByte is not checked.
    TKeypadClass model;
    for (int key = 0; key < kKeyCount; ++key) {
        model.SetKey(static_cast<uint8_t>(key));
        for (int level = 0; level < kLevelCount; ++level) {
            model.SetLevel(static_cast<uint8_t>(level));
            int32_t position = 0;
            for (int i = 0; i < 100; ++i) {
                model.InsertByte(position, 'A' + key);
            }
        }
    }
    return model;
}

// The folder holds exactly these files (no temporary file left behind).
void ExpectOnly(const fs::path& folder, std::vector<std::string> names) {
    // Sorting both lists makes the comparison independent of the order in which the directory is
    // listed.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
}

// A small tmpfs of its own, in a mount namespace of this test process only.
class SmallFileSystem {
public:
    // unshare gives this process its own mount namespace, and making / recursively private keeps
    // the tmpfs mount from reaching the host. If any step fails, for example without the
    // privilege, the reason is kept and Mounted stays false so the test can skip.
    explicit SmallFileSystem(const fs::path& where) : where_(where) {
        fs::create_directories(where_);
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0) {
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    // MNT_DETACH detaches the mount even if files in it are still open.
    ~SmallFileSystem() {
        if (mounted_) {
            umount2(where_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

    // f_bavail counts the blocks free to unprivileged users; if statvfs fails, the
    // zero-initialised struct gives 0.
    long FreeBlocks() const {
        struct statvfs st {};
        statvfs(where_.c_str(), &st);
        return static_cast<long>(st.f_bavail);
    }
    long BlockSize() const {
        struct statvfs st {};
        statvfs(where_.c_str(), &st);
        return static_cast<long>(st.f_frsize);
    }
    // Leaves exactly blocks free, with a filler file.
    void LeaveFree(long blocks) {
        fs::remove(where_ / "filler");
        // The old filler is removed first, so the count starts from every free block. For example,
        // 60 free blocks of 4096 bytes and a target of 3 give a filler of 57 × 4096 bytes.
        const long fill = (FreeBlocks() - blocks) * BlockSize();
        testsupport::WriteText(where_ / "filler", std::string(static_cast<size_t>(fill), 'x'));
    }
    void Unfill() { fs::remove(where_ / "filler"); }

private:
    fs::path where_;
    bool mounted_ = false;
    std::string why_;
};

TEST(PairSave, AFullFileSystemChangesNeitherFile) {
    TempFolder folder;
    const fs::path disk = folder.Path() / "disk";
    SmallFileSystem fileSystem(disk);
    if (!fileSystem.Mounted()) {
        GTEST_SKIP() << fileSystem.Why();
    }
    const std::string ckd = (disk / "defs.ckd").string();
    const std::string hex = (disk / "defs.hex").string();
    TKeypadClass model;
    EditorDocument document(model);
    // A first save of the empty model creates the old pair that later rounds compare against.
    ASSERT_TRUE(document.SaveAs(ckd, "").Saved());
    const std::string oldCkd = ReadText(ckd);
    const std::string oldHex = ReadText(hex);

    model = FullDefinition();
    const long blockSize = fileSystem.BlockSize();
    std::string fullCkd;
    ASSERT_TRUE(DefinitionFileText(model, ckd, fullCkd).Ok());
    // Adding one block rounds each size up; the .hex of the full definition is 30120 bytes, which
    // the end of the test checks.
    const long ckdBlocks = static_cast<long>(fullCkd.size()) / blockSize + 1;
    const long hexBlocks = 30120 / blockSize + 1;
    ASSERT_LT(ckdBlocks, hexBlocks);
    // Room for the new definition but not its download file; room for the download file but
    // not for both.
    for (long free : {ckdBlocks, hexBlocks}) {
        SCOPED_TRACE(free);
        // Each round rebuilds the filler so that exactly free blocks remain. The save must then
        // fail for lack of space, leave both old files and the pending flag as they were, and
        // leave no extra file.
        fileSystem.LeaveFree(free);
        ASSERT_EQ(fileSystem.FreeBlocks(), free);
        document.SetChangesPending(true);
        const SaveOutcome outcome = document.SaveAs(ckd, "");
        EXPECT_FALSE(outcome.Saved());
        EXPECT_NE(outcome.definition.message.find("No space left on device"), std::string::npos)
            << outcome.definition.message;
        EXPECT_NE(outcome.definition.message.find("Neither defs.ckd nor defs.hex was changed."),
                  std::string::npos)
            << outcome.definition.message;
        EXPECT_EQ(ReadText(ckd), oldCkd);
        EXPECT_EQ(ReadText(hex), oldHex);
        EXPECT_TRUE(document.ChangesPending());
        ExpectOnly(disk, {"defs.ckd", "defs.hex", "filler"});
    }

    // With the filler gone, the same save succeeds and no stray file remains.
    fileSystem.Unfill();
    ASSERT_TRUE(document.SaveAs(ckd, "").Saved());
    EXPECT_EQ(ReadText(ckd), fullCkd);
    EXPECT_EQ(ReadText(hex).size(), 30120u);
    ExpectOnly(disk, {"defs.ckd", "defs.hex"});
}

// Without a file system of its own: a file size limit between the sizes of the two files
// makes the larger one fail to write, as a full disk would.
class FileSizeLimit {
public:
    // Lowers only the soft limit. SIGXFSZ is ignored so that an oversized write fails with an
    // error instead of ending the test process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit and the old handler for SIGXFSZ.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    sighandler_t previousHandler_;
};

TEST(PairSave, AFileThatCannotBeWrittenWholeChangesNeitherFile) {
    TempFolder folder;
    const std::string ckd = folder.File("defs.ckd");
    const std::string hex = folder.File("defs.hex");
    const std::string input = folder.File("input.ckd");
    TKeypadClass model;
    EditorDocument document(model);
    ASSERT_TRUE(document.SaveAs(ckd, "").Saved());
    const std::string oldCkd = ReadText(ckd);
    const std::string oldHex = ReadText(hex);
    TKeypadClass full = FullDefinition();
    ASSERT_TRUE(SaveDefinitionFile(full, input).Ok());
    // The full .ckd stays under 20000 bytes while its 30120-byte .hex exceeds that, so under the
    // limit only the download file fails to write.
    ASSERT_LT(ReadText(input).size(), 20000u);

    model = FullDefinition();
    SaveOutcome saved;
    CompileOutcome compiled;
    {
        FileSizeLimit limit(20000);
        saved = document.SaveAs(ckd, "");
        // CompileDefinition is given the same pair as SaveAs, defs.hex as output and defs.ckd as
        // copy, and must leave both files as they were too.
        compiled = CompileDefinition({input, hex, ckd});
    }
    EXPECT_FALSE(saved.Saved());
    EXPECT_NE(saved.definition.message.find("Neither defs.ckd nor defs.hex was changed."),
              std::string::npos)
        << saved.definition.message;
    EXPECT_EQ(compiled.status, CompileOutcome::kFailed);
    EXPECT_NE(compiled.message.find("Neither defs.ckd nor defs.hex was changed."),
              std::string::npos)
        << compiled.message;
    EXPECT_EQ(ReadText(ckd), oldCkd);
    EXPECT_EQ(ReadText(hex), oldHex);
    // input.ckd was written before the limit was set and stays beside the unchanged pair.
    ExpectOnly(folder.Path(), {"defs.ckd", "defs.hex", "input.ckd"});
}

}  // namespace
}  // namespace editor
