// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "common/windows_text_win32.h"
#include "loader/link/port_open_error.h"
#include "loader/link/serial_port_win32.h"
#include "tests/support/base/temp_folder.h"

namespace loader {
namespace {

TEST(Win32SerialPortTest, EveryComNumberOpensUnderTheDeviceForm) {
    const struct {
        const char* given;
        const char* opened;
    } cases[] = {
        {"COM7", "\\\\.\\COM7"},
        {"COM10", "\\\\.\\COM10"},
        {"com255", "\\\\.\\COM255"},
        {"\\\\.\\COM12", "\\\\.\\COM12"},
        {"COMX", "COMX"},
        {"C:\\dev\\port", "C:\\dev\\port"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Win32SerialPort::DeviceName(c.given), c.opened) << c.given;
    }
}

TEST(Win32SerialPortTest, FailedOpensSpeakTheOneClassifiersWords) {
    Win32SerialPort port;
    EXPECT_EQ(port.Open("COM231", {}), SerialPort::OpenResult::kCannotOpen);
    EXPECT_EQ(ClassifyPortError(port.LastOpenError()), PortState::kMissing);
    EXPECT_FALSE(port.Probe("COM231"));
    EXPECT_FALSE(port.IsOpen());

    // A file is no serial device: it opens, and is closed again.
    testsupport::TempFolder folder;
    const std::string file = folder.Write("not-a-port.txt", "x");
    EXPECT_EQ(port.Open(file, {}), SerialPort::OpenResult::kNotCharDevice);
    EXPECT_EQ(ClassifyPortError(port.LastOpenError()), PortState::kNotSerial);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Read(nullptr, 1), 0);  // closed: nothing to read, no crash

    // Held by another handle without sharing, as a COM port is while a program has it.
    HANDLE held = CreateFileW(common::Widen(file).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(port.Open(file, {}), SerialPort::OpenResult::kCannotOpen);
    EXPECT_EQ(ClassifyPortError(port.LastOpenError()), PortState::kBusy);
    EXPECT_EQ(PortErrorText(port.LastOpenError()), kPortInUseText);
    CloseHandle(held);
}

}  // namespace
}  // namespace loader
