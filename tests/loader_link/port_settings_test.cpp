// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include "tests/support/base/temp_folder.h"

namespace loader {
namespace {

namespace fs = std::filesystem;

class PortSettingsFile : public ::testing::Test {
protected:
    // Each test gets a Kavlo.ini path in its own temporary folder; the file does not exist until a
    // test writes it.
    void SetUp() override { path_ = (dir_ / "Kavlo.ini").string(); }

    // Binary mode keeps the \r\n line endings exactly as given, which the save tests compare byte
    // for byte.
    void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string ReadFile() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    testsupport::TempFolder temp_;
    fs::path dir_ = temp_.Path();
    std::string path_;
};

TEST_F(PortSettingsFile, MissingFileGivesDefaults) {
    PortSettings s = LoadPortSettings(path_);
    // Without a file every field keeps its default, down to COM number 0 and an empty path table.
    EXPECT_EQ(s.ComNumber(), 0);
    EXPECT_EQ(s.BaudRate, 9600);
    EXPECT_EQ(s.DataBits, 8);
    EXPECT_EQ(s.StopBits, kOneStopBit);
    EXPECT_EQ(s.Parity, kParityNone);
    EXPECT_FALSE(s.bBrontelK);
    EXPECT_EQ(s.DownloadDelay.Ms(), 0);
    EXPECT_TRUE(s.PortPaths.empty());
}

TEST_F(PortSettingsFile, LoadCorrectsValues) {
    struct Case {
        const char* key;
        const char* value;
        int (*field)(const PortSettings&);
        int expected;
    };
    auto baud = [](const PortSettings& s) { return s.BaudRate; };
    auto dataBits = [](const PortSettings& s) { return s.DataBits; };
    auto stopBits = [](const PortSettings& s) { return s.StopBits; };
    auto parity = [](const PortSettings& s) { return s.Parity; };
    auto comPort = [](const PortSettings& s) { return s.ComNumber(); };
    // Unsupported baud rates and text fall back to 9600; DataBits is kept within 7 to 8, so 5
    // becomes 7 and 9 becomes 8; any stop-bit value but 2 means one; parity names match in any
    // case but a number does not; ComPort 300 becomes 1, not 255, and spaces around a value are
    // trimmed.
    const Case cases[] = {
        {"BaudRate", "14400", baud, 9600},
        {"BaudRate", "115200", baud, 115200},
        {"BaudRate", "fast", baud, 9600},
        {"DataBits", "5", dataBits, 7},
        {"DataBits", "9", dataBits, 8},
        {"DataBits", "7", dataBits, 7},
        {"StopBits", "0", stopBits, kOneStopBit},
        {"StopBits", "2", stopBits, kTwoStopBits},
        {"StopBits", "3", stopBits, kOneStopBit},
        {"Parity", "odd", parity, kParityOdd},
        {"Parity", "EVEN", parity, kParityEven},
        {"Parity", "Mark", parity, kParityMark},
        {"Parity", "space", parity, kParitySpace},
        {"Parity", "1", parity, kParityNone},
        {"ComPort", "300", comPort, 1},
        {"ComPort", "255", comPort, 255},
        {"ComPort", " 12 ", comPort, 12},
    };
    for (const Case& c : cases) {
        // The lower-case section name checks that section names match whatever their case.
        WriteFile(std::string("[com port configuration]\r\n") + c.key + "=" + c.value + "\r\n");
        PortSettings s = LoadPortSettings(path_);
        EXPECT_EQ(c.field(s), c.expected) << c.key << "=" << c.value;
    }
}

// Beyond the bounds a pause either wrapped into no pause or lasted for days; the loader says
// what the file held, so it keeps what was clamped.
TEST_F(PortSettingsFile, DownloadDelayIsClampedToItsRange) {
    struct Case {
        const char* value;
        int delay;
        std::optional<int> clampedFrom;
    };
    // Values outside 0 to 1000 are clamped, and the value the file held is kept in
    // DownloadDelayClampedFrom; hex is read too, so 0x7FFFFFFF gives 2147483647. The lowest int is
    // written as -2147483647 - 1 because 2147483648 does not fit in an int.
    const Case cases[] = {
        {"0", 0, std::nullopt},
        {"50", 50, std::nullopt},
        {"1000", 1000, std::nullopt},
        {"1001", 1000, 1001},
        {"2147483647", 1000, 2147483647},
        {"0x7FFFFFFF", 1000, 2147483647},
        {"-1", 0, -1},
        {"-2147483648", 0, -2147483647 - 1},
        {"soon", 0, std::nullopt},  // unreadable: the default, nothing to tell
    };
    for (const Case& c : cases) {
        WriteFile(std::string("[Com Port Configuration]\r\nDownloadDelay=") + c.value + "\r\n");
        PortSettings s = LoadPortSettings(path_);
        EXPECT_EQ(s.DownloadDelay.Ms(), c.delay) << c.value;
        EXPECT_EQ(s.DownloadDelayClampedFrom, c.clampedFrom) << c.value;
    }
}

TEST_F(PortSettingsFile, OnlyDownloadDelayLeavesEverythingElseAtDefaults) {
    // Plain \n line endings are read as well as \r\n.
    WriteFile("[Com Port Configuration]\nDownloadDelay=50\n");
    PortSettings s = LoadPortSettings(path_);
    PortSettings expected;
    expected.DownloadDelay = common::DownloadDelay::Clamped(50);
    EXPECT_EQ(s.ComNumber(), expected.ComNumber());
    EXPECT_EQ(s.BaudRate, expected.BaudRate);
    EXPECT_EQ(s.DataBits, expected.DataBits);
    EXPECT_EQ(s.StopBits, expected.StopBits);
    EXPECT_EQ(s.Parity, expected.Parity);
    EXPECT_EQ(s.bBrontelK, expected.bBrontelK);
    EXPECT_EQ(s.DownloadDelay.Ms(), 50);
}

TEST_F(PortSettingsFile, ReadsPortPaths) {
    // COM keys match in any case, with spaces around key and value trimmed; COMX, Printer and the
    // empty COM5 are skipped, and of the two COM3 lines the first is kept.
    WriteFile(
        "[Port Paths]\n"
        "COM3=/dev/serial/by-id/usb-keypad\n"
        "com12 = /dev/pts/4 \n"
        "COMX=/dev/null\n"
        "Printer=/dev/lp0\n"
        "COM5=\n"
        "COM3=/dev/second\n");
    PortSettings s = LoadPortSettings(path_);
    EXPECT_EQ(s.PortPaths, (std::map<int, std::string>{{3, "/dev/serial/by-id/usb-keypad"},
                                                       {12, "/dev/pts/4"}}));
}

TEST_F(PortSettingsFile, SaveWritesKeysInOrderAndKeepsTheRest) {
    WriteFile(
        "; written by hand\r\n"
        "[Port Paths]\r\n"
        "COM2=/dev/pts/9\r\n"
        "[Com Port Configuration]\r\n"
        "DownloadDelay=50\r\n"
        "[Other]\r\n"
        "Key=Value\r\n");
    PortSettings s = LoadPortSettings(path_);
    s.SetComPort(2);
    s.BaudRate = 19200;
    s.DataBits = 7;
    s.StopBits = kTwoStopBits;
    s.Parity = kParityMark;
    s.bBrontelK = true;
    s.DownloadDelay = common::DownloadDelay::Clamped(80);  // never written
    s.SetPortPath(7, "/tmp/x");                            // never written
    SavePortSettings(path_, s);

    // Existing keys keep their place and new ones follow them in this order within the section,
    // with ComType written as R; the comment line and the other sections stay untouched, and the
    // delay keeps the 50 read from the file.
    EXPECT_EQ(ReadFile(),
              "; written by hand\r\n"
              "[Port Paths]\r\n"
              "COM2=/dev/pts/9\r\n"
              "[Com Port Configuration]\r\n"
              "DownloadDelay=50\r\n"
              "ComPort=2\r\n"
              "ComType=R\r\n"
              "BaudRate=19200\r\n"
              "DataBits=7\r\n"
              "StopBits=2\r\n"
              "Parity=Mark\r\n"
              "bBrontelK=1\r\n"
              "[Other]\r\n"
              "Key=Value\r\n");

    // Reading back gives the saved stop bits and parity, and the delay still at 50.
    PortSettings back = LoadPortSettings(path_);
    EXPECT_EQ(back.StopBits, kTwoStopBits);
    EXPECT_EQ(back.Parity, kParityMark);
    EXPECT_EQ(back.DownloadDelay.Ms(), 50);
}

TEST_F(PortSettingsFile, SavePortPathChangesOnlyThatEntry) {
    const std::string before =
        "; written by hand\r\n"
        "[Com Port Configuration]\r\n"
        "ComPort=3\r\n"
        "[Port Paths]\r\n"
        "COM03=\r\n"
        "com3=/dev/ttyUSB0\r\n"
        "COM4=/dev/pts/9\r\n"
        "[Other]\r\n"
        "Key=Value\r\n";
    struct Case {
        const char* what;
        std::string file;
        int comPort;
        std::string expected;
    };
    const std::string stable = "/dev/serial/by-id/usb-FTDI_X-if00-port0";
    // The first case replaces com3 where it stands and keeps its spelling; the second appends COM5
    // at the end of its section, before [Other]; the third adds the section at the end of the file
    // after a blank line.
    const Case cases[] = {
        // The key the loader reads for 3 is com3 (COM03 has no path).
        {"replaced where it is read", before, 3,
         "; written by hand\r\n[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\n"
         "COM03=\r\ncom3=" +
             stable + "\r\nCOM4=/dev/pts/9\r\n[Other]\r\nKey=Value\r\n"},
        {"added to the section", before, 5,
         "; written by hand\r\n[Com Port Configuration]\r\nComPort=3\r\n[Port Paths]\r\n"
         "COM03=\r\ncom3=/dev/ttyUSB0\r\nCOM4=/dev/pts/9\r\nCOM5=" +
             stable + "\r\n[Other]\r\nKey=Value\r\n"},
        {"section added", "[Com Port Configuration]\r\nComPort=5\r\n", 5,
         "[Com Port Configuration]\r\nComPort=5\r\n\r\n[Port Paths]\r\nCOM5=" + stable + "\r\n"},
    };
    for (const Case& c : cases) {
        WriteFile(c.file);
        SavePortPath(path_, c.comPort, stable);
        EXPECT_EQ(ReadFile(), c.expected) << c.what;
        // Each case must read back the new path under that number.
        EXPECT_EQ(LoadPortSettings(path_).PortPaths.at(c.comPort), stable) << c.what;
    }
}

TEST_F(PortSettingsFile, SaveDefaultsWritesOneStopBitAndNone) {
    // Default settings saved where no file exists give one stop bit, parity None, flag 0 and no
    // delay line.
    SavePortSettings(path_, PortSettings{});
    const std::string text = ReadFile();
    EXPECT_NE(text.find("StopBits=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Parity=None"), std::string::npos) << text;
    EXPECT_NE(text.find("bBrontelK=0"), std::string::npos) << text;
    EXPECT_EQ(text.find("DownloadDelay"), std::string::npos) << text;
}

// Only a delay the user set in the port dialog is written.
TEST_F(PortSettingsFile, SaveWritesTheDelayOnlyWhenAsked) {
    WriteFile("[Com Port Configuration]\r\nDownloadDelay=5000\r\n");
    PortSettings s = LoadPortSettings(path_);
    // Saving without being asked keeps the file's own 5000, not the 1000 it was clamped to on
    // loading.
    SavePortSettings(path_, s);
    EXPECT_NE(ReadFile().find("DownloadDelay=5000\r\n"), std::string::npos);

    s.DownloadDelay = common::DownloadDelay::Clamped(250);
    // With SaveDelay::kYes the in-range 250 is written, so loading it again reports no clamping.
    SavePortSettings(path_, s, 'R', SaveDelay::kYes);
    EXPECT_NE(ReadFile().find("DownloadDelay=250\r\n"), std::string::npos);
    EXPECT_EQ(LoadPortSettings(path_).DownloadDelayClampedFrom, std::nullopt);
}

// An account where the editor never ran has no data folder yet: saving creates it.
TEST_F(PortSettingsFile, SaveCreatesTheMissingFolderAndItsParents) {
    const fs::path path = dir_ / "Documents" / "Quorvel" / "Padwright317" / "Kavlo.ini";
    PortSettings s;
    s.SetComPort(4);
    // All three missing folder levels are created before the file is written.
    SavePortSettings(path.string(), s);
    EXPECT_EQ(LoadPortSettings(path.string()).ComNumber(), 4);
}

TEST_F(PortSettingsFile, SaveWhereNoFolderCanBeMadeThrowsNamingTheFile) {
    // A plain file where a folder should be means the folder cannot be made; the error message
    // must name Kavlo.ini.
    std::ofstream(dir_ / "plain") << "a file, not a folder";
    const std::string path = (dir_ / "plain" / "Kavlo.ini").string();
    try {
        SavePortSettings(path, PortSettings{});
        FAIL() << "no error";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("Kavlo.ini"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace loader
