#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "common/profile_file.h"

namespace common {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("atomic_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::permissions(dir_, fs::perms::owner_all);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentsAndLeavesNoTemporaryFile) {
    std::string path = (dir_ / "a.ini").string();
    WriteFileAtomically(path, "old");
    WriteFileAtomically(path, "new contents");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path, text));
    EXPECT_EQ(text, "new contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFolderIsNoFileToRead) {
    fs::create_directories(dir_ / "keys.ckd");
    std::string text = "unchanged";
    EXPECT_FALSE(ReadWholeFile((dir_ / "keys.ckd").string(), text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(ProfileFile((dir_ / "keys.ckd").string()).Exists());
}

TEST_F(AtomicFileTest, FailedWriteKeepsTheOldFileAndNamesTheFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores directory permissions";
    }
    std::string path = (dir_ / "a.ckd").string();
    WriteFileAtomically(path, "keep me");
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

TEST_F(AtomicFileTest, SaveIntoMissingFolderThrows) {
    ProfileFile f((dir_ / "missing" / "Kavlo.ini").string());
    f.WriteInteger("S", "k", 1);
    EXPECT_THROW(f.Save(), std::system_error);
}

}  // namespace
}  // namespace common
