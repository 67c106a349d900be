// SPDX-License-Identifier: GPL-3.0-or-later
// The port setter's choices: what a port's state is called, which ComType it gets, and how
// it is written.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "common/profile_file.h"
#include "companions/core/port_choice.h"
#include "companions/core/serial_capture.h"
#include "tests/support/base/temp_folder.h"

namespace companions {
namespace {

namespace fs = std::filesystem;

// PortStateOf takes whether the open succeeded and the errno of the failure; both EIO and ENOENT
// count as missing.
TEST(PortChoice, StateNames) {
    const std::pair<int, const char*> cases[] = {
        {EBUSY, "busy"},  {EACCES, "no permission"},       {ENOENT, "missing"},
        {EIO, "missing"}, {ENOTTY, "not a serial device"}, {EINVAL, "error"},
    };
    // A successful open is free whatever the error value.
    EXPECT_STREQ(loader::PortStateName(PortStateOf(true, 0)), "free");
    EXPECT_STREQ(loader::PortStateName(PortStateOf(false, 0)), "missing");  // no device path
    for (const auto& [error, name] : cases) {
        EXPECT_STREQ(loader::PortStateName(PortStateOf(false, error)), name) << error;
    }
}

TEST(PortChoice, ComTypeFromTheDeviceElseFromThePath) {
    struct Case {
        const char* path;
        uint8_t letter;
        char type;
    };
    // A device letter decides the type, so 'v' becomes V even on ttyS0, and 'X' gives R even on a
    // ttyS path; with no letter the path decides, ttyACM giving V and ttyUSB or an empty path
    // giving R.
    const Case cases[] = {
        {"/dev/ttyS0", 'v', 'V'}, {"/dev/ttyUSB0", 'U', 'U'}, {"/dev/ttyACM2", 0, 'V'},
        {"/dev/ttyUSB1", 0, 'R'}, {"/dev/ttyS3", 'X', 'R'},   {"", 0, 'R'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComTypeFor(c.path, c.letter), c.type) << c.path << " " << int(c.letter);
    }
}

TEST(PortChoice, SavesThroughTheLoaderSettingsCreatingTheFolder) {
    testsupport::TempFolder temp;
    const fs::path folder = temp.Path() / "data";
    const fs::path ini = folder / "Quorvel" / "Padwright317" / "Kavlo.ini";
    loader::PortSettings settings;
    settings.SetComPort(11);
    settings.BaudRate = 19200;
    settings.Parity = loader::kParityEven;
    // SavePortChoice creates the missing Quorvel/Padwright317 folders and writes ComType next to
    // the settings, which LoadPortSettings then reads back unchanged.
    SavePortChoice(ini.string(), settings, 'V');
    common::ProfileFile file(ini.string());
    EXPECT_EQ(file.ReadString("Com Port Configuration", "ComType", ""), "V");
    const loader::PortSettings back = loader::LoadPortSettings(ini.string());
    EXPECT_EQ(back.ComNumber(), 11);
    EXPECT_EQ(back.BaudRate, 19200);
    EXPECT_EQ(back.Parity, loader::kParityEven);

    // A folder that cannot be made is reported, naming it.
    fs::remove_all(folder);
    // A plain file now sits where the data folder must go, so creating the folders fails and
    // SavePortChoice throws std::system_error.
    std::ofstream(folder.string()) << "a file where the folder should be";
    EXPECT_THROW(SavePortChoice((folder / "sub" / "Kavlo.ini").string(), settings, 'R'),
                 std::system_error);
}

TEST(PortChoice, OpenFailureSaysWhatToDo) {
    SerialTarget target{loader::PortTarget::ComPort(3), {}};
    target.port.path = "/dev/ttyS2";
    // The message names the COM number and its path, then says what to do: EACCES points to the
    // dialout group, and EBUSY to closing the other program.
    EXPECT_EQ(PortOpenFailureText(target, EACCES),
              "Cannot open COM3 (/dev/ttyS2): Permission denied. Serial ports belong to the "
              "\"dialout\" group: sudo usermod -aG dialout $USER, then log in again.");
    EXPECT_EQ(PortOpenFailureText(target, EBUSY),
              "Cannot open COM3 (/dev/ttyS2): in use by another program. Close that program "
              "(the loader?) and try again.");
    // For COM20 with no path set, the ENOENT text refers the user to the [Port Paths] section.
    EXPECT_NE(
        PortOpenFailureText({loader::PortTarget::ComPort(20), {}}, ENOENT).find("[Port Paths]"),
        std::string::npos);
}

}  // namespace
}  // namespace companions
