// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/device_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "loader/files/bit_permutation.h"
#include "loader/files/hex_file_reader.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"
#include "upgrade_test_records.h"

namespace loader {
namespace {

// The extension is taken from the last path component only, after either a slash or a backslash.
// The extension keeps its case, and the type is found whatever the case. A dot in a folder name,
// or an earlier dot as in keys.hex.bak, does not count.
TEST(DeviceFileTypeOfPath, ExtensionOfTheLastComponentCaseBlind) {
    struct Case {
        const char* path;
        const char* extension;
        FileType type;
    };
    const Case cases[] = {
        {"/data/KEYS.HEX", ".HEX", kFileHex}, {"a.rom", ".rom", kFileRom},
        {"x/defs.Ckd", ".Ckd", kFileCkd},     {"fw.v2.upg", ".upg", kFileUpg},
        {"C:\\dir\\s.SCN", ".SCN", kFileScn}, {"notes.txt", ".txt", kFileNone},
        {"/my.dir/hex", "", kFileNone},       {"C:\\my.hex\\file", "", kFileNone},
        {"keys.hex.bak", ".bak", kFileNone},  {"keys", "", kFileNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeviceFileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(DeviceFileTypeOfPath(c.path), c.type) << c.path;
    }
    // The type text depends on the origin: the Open command uses the plural "Definitions", the
    // command line the singular.
    EXPECT_STREQ(DeviceFileTypeText(kFileHex, OpenOrigin::kOpenCommand),
                 "User Custom Key Definitions (.HEX)");
    EXPECT_STREQ(DeviceFileTypeText(kFileHex, OpenOrigin::kCommandLine),
                 "User Custom Key Definition (.HEX)");
    EXPECT_STREQ(DeviceFileTypeText(kFileUpg, OpenOrigin::kCommandLine),
                 "Device Firmware Upgrade(.UPG)");
}

class OpenDeviceFileTest : public ::testing::Test {
protected:
    // The log is cleared before each open, so every check sees only that call's lines.
    OpenFileOutcome Open(const std::string& path, OpenOrigin origin = OpenOrigin::kOpenCommand) {
        log_.Clear();
        return OpenDeviceFile(path, origin, *files_, log_);
    }
    testsupport::TempFolder dir_;
    std::unique_ptr<DeviceFiles> files_ = std::make_unique<DeviceFiles>();
    testsupport::StringProgressLog log_;
};

// Reading a HEX file and then a CKD file keeps both images: the HEX image keeps its 2 bytes, and a
// CKD file with only [KEY0] gives the full 188-byte default image.
TEST_F(OpenDeviceFileTest, EachKindKeepsItsOwnImage) {
    EXPECT_TRUE(Open(dir_.Write("KEYS.HEX", "\"01\"\r\n\"02\"\r\n")).Succeeded());
    EXPECT_EQ(log_.Text(), "\r\n...File read successfully.");
    EXPECT_TRUE(Open(dir_.Write("defs.ckd", "[KEY0]\r\n")).Succeeded());
    EXPECT_EQ(files_->fileType, kFileCkd);
    EXPECT_EQ(files_->hexImage.length, 2);
    EXPECT_EQ(files_->ckdImage.length, 188);

    // An unknown kind changes nothing; a failed read sets the kind and keeps the old data.
    OpenFileOutcome txt = Open(dir_.Write("notes.txt", ""));
    EXPECT_EQ(txt.fileType, kFileNone);
    EXPECT_FALSE(txt.result);
    EXPECT_EQ(log_.Text(), "\r\nINVALID FILE TYPE.");
    EXPECT_EQ(files_->fileType, kFileCkd);
    // A failed read of a .hex path moves fileType to kFileHex but leaves the HEX image at the 2
    // bytes read earlier.
    OpenFileOutcome gone = Open(dir_.File("gone.hex"), OpenOrigin::kCommandLine);
    EXPECT_EQ(log_.Text(), "\r\n...File read failed.\r\n ===> " + gone.problem + ".");
    EXPECT_EQ(gone.problem,
              "Cannot read \"" + dir_.File("gone.hex") + "\": No such file or directory");
    EXPECT_EQ(files_->fileType, kFileHex);
    EXPECT_EQ(files_->hexImage.length, 2);
    // From the command line, an unknown extension gets the longer message that lists the accepted
    // kinds.
    Open(dir_.File("notes.txt"), OpenOrigin::kCommandLine);
    EXPECT_EQ(log_.Text(), "\r\n... ERROR: INVALID FILE TYPE! *** Use HEX, ROM or CKD ***");
}

// The log says what is wrong with a download file that lost its form; the outcome keeps it,
// naming the file, for a download refused later.
TEST_F(OpenDeviceFileTest, FailedReadTellsWhatIsWrong) {
    // LF-only line ends make a HEX read fail as kNotDownloadFile. The problem names the file and
    // the first bad line, and the log repeats the problem with a closing full stop.
    const std::string lf = dir_.Write("lf.hex", "\"0A\"\n\"0B\"\n");
    OpenFileOutcome outcome = Open(lf);
    EXPECT_EQ(*outcome.result, DeviceFileResult(HexReadResult::kNotDownloadFile));
    EXPECT_TRUE(outcome.problem.starts_with("Cannot read \"" + lf +
                                            "\": line 1 ends in LF alone, not CR LF"))
        << outcome.problem;
    EXPECT_EQ(log_.Text(), "\r\n...File read failed.\r\n ===> " + outcome.problem + ".");

    // A file that is not there: the system's reason, for every kind.
    for (const char* name : {"gone.hex", "gone.ckd", "gone.scn"}) {
        // A missing file gives the system's reason for .hex, .ckd and .scn alike.
        outcome = Open(dir_.File(name));
        EXPECT_EQ(outcome.problem,
                  "Cannot read \"" + dir_.File(name) + "\": No such file or directory")
            << name;
        EXPECT_TRUE(log_.Text().ends_with("...File read failed.\r\n ===> " + outcome.problem + "."))
            << name;
    }
}

TEST_F(OpenDeviceFileTest, FolderNamedLikeADeviceFileFailsToRead) {
    // A folder must not pass for an empty file: the INI readers would then offer their
    // default image for download.
    for (const char* name : {"d.hex", "d.ckd", "d.rom", "d.upg", "d.scn"}) {
        // A folder named like each kind of device file must give a failed read saying that it is a
        // directory.
        std::filesystem::create_directory(dir_.File(name));
        OpenFileOutcome outcome = Open(dir_.File(name));
        EXPECT_FALSE(outcome.Succeeded()) << name;
        EXPECT_TRUE(log_.Text().ends_with("\r\n...File read failed.\r\n ===> Cannot read \"" +
                                          dir_.File(name) + "\": Is a directory."))
            << name << log_.Text();
    }
    // None of the folders, not even d.ckd, wrote into the CKD image, which keeps the length 0 of a
    // fresh DeviceFiles.
    EXPECT_EQ(files_->ckdImage.length, 0);
}

// The size is checked before anything is read. HEX, CKD and ROM report error number 1; UPG and SCN
// report 2.
TEST_F(OpenDeviceFileTest, FileLargerThanAnyDeviceFileIsRefusedUnread) {
    // Sparse files: the size is what counts, before anything is read. Up to the limit a file
    // is read as usual (and fails as the junk it is).
    struct Case {
        const char* name;
        int result;
    };
    const Case cases[] = {
        {"big.hex", 1}, {"big.ckd", 1}, {"big.rom", 1}, {"big.upg", 2}, {"big.scn", 2}};
    for (const Case& c : cases) {
        const std::string path = dir_.Write(c.name, "");
        // 16 × 1024 × 1024 + 1 = 16777217 bytes, one byte over the limit. The file is sparse, so
        // no data is written.
        std::filesystem::resize_file(path, 16 * 1024 * 1024 + 1);
        EXPECT_EQ(ErrorNumber(*Open(path).result), c.result) << c.name;
        EXPECT_EQ(log_.Text(), "\r\n...File read failed.\r\n ===> Cannot read \"" + path +
                                   "\": the file is larger than 16 MB, more than any Brontel "
                                   "file can be; it was not read.")
            << c.name;
        // At exactly 16777216 bytes the file is read like any other and fails on its content, so
        // the size message does not appear.
        std::filesystem::resize_file(path, 16 * 1024 * 1024);
        Open(path);
        EXPECT_EQ(log_.Text().find("16 MB"), std::string::npos) << c.name;
    }
}

TEST_F(OpenDeviceFileTest, UpgradeFileAnnouncesItsVersion) {
    // 63999 x 0xFF + 0x64 = 0x0565.
    const std::string upg = dir_.Write(
        "fw.upg", "Firmware\r\nChecksum = 0x0565\r\n" +
                      test::HexRecord(0x3FFF, {UnpermuteUpgradeByte(0x64)}) + test::kEndRecord);
    // 63999 × 255 + 100 = 16319845, and 16319845 mod 65536 = 1381 = 0x0565, which is the checksum
    // line the reader must match. The stored byte is passed through UnpermuteUpgradeByte so that
    // the version reads 6.4x from 0x64.
    EXPECT_EQ(*Open(upg).result, DeviceFileResult(UpgradeReadResult::kOk));
    EXPECT_EQ(log_.Text(),
              "\r\n...Firmware\r\n...File read successfully. New version will be: 6.4x.");
    // From the command line, the same file logs an extra blank line and no version sentence.
    Open(upg, OpenOrigin::kCommandLine);
    EXPECT_EQ(log_.Text(), "\r\n...Firmware\r\n\r\n...File read successfully.");

    // A read that fails before the checksum walk leaves no version.
    const std::string bad = dir_.Write("bad.upg", "Firmware\r\n");
    // A file with no end record fails before the version is set, so it stays 0. The problem names
    // the file kind.
    EXPECT_EQ(*Open(bad).result, DeviceFileResult(UpgradeReadResult::kNoEndRecord));
    EXPECT_EQ(files_->upgradeImage.version, 0);
    EXPECT_EQ(log_.Text(), "\r\n...Firmware\r\n\r\n...File read failed.\r\n ===> Cannot read \"" +
                               bad + "\": cannot be read as Device Firmware Upgrade (.UPG).");
}

}  // namespace
}  // namespace loader
