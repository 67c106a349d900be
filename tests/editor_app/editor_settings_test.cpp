// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/editor_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/atomic_file.h"
#include "editor/app/editor_folders.h"
#include "tests/support/base/temp_folder.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder; data_ is that folder with a trailing slash, and it is
// the data folder passed to every settings function.
class EditorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { data_ = root_.string() + "/"; }
    void WriteKavloIni(const std::string& text) {
        std::ofstream(root_ / "Kavlo.ini", std::ios::binary) << text;
    }
    std::string ReadFile(const fs::path& p) {
        std::string s;
        common::ReadWholeFile(p.string(), s);
        return s;
    }

    testsupport::TempFolder temp_;
    // temp_ is declared before root_, so the folder exists when root_ takes its path.
    fs::path root_ = temp_.Path();
    std::string data_;
};

// No file, port 0 or a missing ComPort each give a red "<not set>". Section and key names match in
// any case. ComType v, u or r in either case adds (CDC), (USB) or (DB9), and an unknown letter
// adds nothing.
TEST_F(EditorSettingsTest, PortStatusFromKavloIni) {
    using C = PortStatus::Colour;
    const struct {
        const char* ini;  // nullptr: no file
        const char* text;
        C colour;
    } cases[] = {
        {nullptr, "Port: <not set>", C::kRed},
        {"[Com Port Configuration]\r\nComPort=3\r\nComType=v\r\n", "Port: COM3 (CDC)", C::kGreen},
        {"[com port configuration]\r\ncomport=3\r\nComType=?\r\n", "Port: COM3", C::kGreen},
        {"[Com Port Configuration]\r\nComPort=12\r\nComType=U\r\n", "Port: COM12 (USB)", C::kGreen},
        {"[Com Port Configuration]\r\nComPort=1\r\nComType=r\r\n", "Port: COM1 (DB9)", C::kGreen},
        {"[Com Port Configuration]\r\nComPort=0\r\nComType=V\r\n", "Port: <not set>", C::kRed},
        {"[Com Port Configuration]\r\nComType=V\r\n", "Port: <not set>", C::kRed},
    };
    for (const auto& c : cases) {
        // The file is removed before each case, so a case with no ini really has no file.
        fs::remove(root_ / "Kavlo.ini");
        if (c.ini != nullptr) {
            WriteKavloIni(c.ini);
        }
        auto status = ReadPortStatus(data_);
        ASSERT_TRUE(status.has_value()) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(status->text, c.text);
        EXPECT_EQ(status->colour, c.colour) << c.text;
    }
    // A negative port gives no status at all rather than a red one.
    WriteKavloIni("[Com Port Configuration]\r\nComPort=-1\r\n");
    EXPECT_FALSE(ReadPortStatus(data_).has_value()) << "a negative port leaves the panel alone";
}

// ComPort is returned as written, negative values included. It defaults to 0 when the key is
// missing or sits under another section.
TEST_F(EditorSettingsTest, ConfiguredComPortDefaultsToZero) {
    EXPECT_EQ(ReadConfiguredComPort(data_), 0);
    WriteKavloIni("[Com Port Configuration]\r\nComPort=4\r\n");
    EXPECT_EQ(ReadConfiguredComPort(data_), 4);
    WriteKavloIni("[Com Port Configuration]\r\nComPort=-2\r\n");
    EXPECT_EQ(ReadConfiguredComPort(data_), -2);
    WriteKavloIni("[Other]\r\nComPort=4\r\n");
    EXPECT_EQ(ReadConfiguredComPort(data_), 0);
}

// Writing the flag into a Padwright317.ini that lacks it keeps the existing text, comment
// included. It appends a blank line and a CONFIGURATION section holding Model_Number and
// Hide_StartBox=1.
TEST_F(EditorSettingsTest, HideStartBoxIsWrittenOnceAndReadBack) {
    EXPECT_FALSE(ReadHideStartBox(data_));
    std::ofstream(root_ / "Padwright317.ini") << "; mine\r\n[Other]\r\nA=1\r\n";
    EXPECT_FALSE(ReadHideStartBox(data_));
    WriteHideStartBox(data_);
    EXPECT_TRUE(ReadHideStartBox(data_));
    EXPECT_EQ(ReadFile(root_ / "Padwright317.ini"),
              "; mine\r\n[Other]\r\nA=1\r\n\r\n[CONFIGURATION]\r\nModel_Number=Padwright317\r\n"
              "Hide_StartBox=1\r\n");
}

// Writing Classic_Colours keeps Hide_StartBox in the same section. Writing false stores 0 rather
// than removing the key.
TEST_F(EditorSettingsTest, ClassicColoursKeepTheOtherSettings) {
    EXPECT_FALSE(ReadClassicColours(data_));
    WriteHideStartBox(data_);
    WriteClassicColours(data_, true);
    EXPECT_TRUE(ReadClassicColours(data_));
    EXPECT_TRUE(ReadHideStartBox(data_));
    WriteClassicColours(data_, false);
    EXPECT_FALSE(ReadClassicColours(data_));
    EXPECT_EQ(ReadFile(root_ / "Padwright317.ini"),
              "[CONFIGURATION]\r\nModel_Number=Padwright317\r\nHide_StartBox=1\r\n"
              "Classic_Colours=0\r\n");

    // The colour choice alone does not turn the start-up notice off.
    fs::remove(root_ / "Padwright317.ini");
    WriteClassicColours(data_, true);
    EXPECT_FALSE(ReadHideStartBox(data_));
}

// With true, BuildEditorFolders creates the missing parents of the data folder and the Macro_Files
// and Keycap_Labels folders below it, each path ending in a slash.
TEST_F(EditorSettingsTest, FoldersAreCreatedWithTheirParents) {
    const std::string data = data_ + "Docs/Quorvel/Padwright317/";
    EditorFolders f = BuildEditorFolders(data, true);
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.macroFiles, data + "Macro_Files/");
    EXPECT_EQ(f.keycapLabels, data + "Keycap_Labels/");
    EXPECT_TRUE(fs::is_directory(f.macroFiles));
    EXPECT_TRUE(fs::is_directory(f.keycapLabels));
    // Existing folders are fine.
    EXPECT_TRUE(BuildEditorFolders(data, true).errors.empty());
}

// A plain file named Quorvel blocks the path. Exactly one error is reported, naming the path, and
// data is still set with a trailing slash added.
TEST_F(EditorSettingsTest, AFolderThatCannotBeMadeIsReported) {
    // A file where the data folder should be.
    std::ofstream(root_ / "Quorvel") << "x";
    EditorFolders f = BuildEditorFolders(data_ + "Quorvel/Padwright317", true);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("Quorvel/Padwright317/"), std::string::npos) << f.errors[0];
    EXPECT_EQ(f.data, data_ + "Quorvel/Padwright317/");
    EXPECT_NE(FolderErrorMessage(f.errors).find(f.errors[0]), std::string::npos);
}

}  // namespace
}  // namespace editor
