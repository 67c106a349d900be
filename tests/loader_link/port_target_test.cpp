// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_target.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "loader/link/block_transfer.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/hid_link.h"
#include "loader/link/port_settings.h"
#include "loader/link/rom_download.h"
#include "loader/link/scanner_transfer.h"
#include "loader/link/user_image_download.h"

namespace loader {
namespace {

using Kind = PortTarget::Kind;

TEST(PortTarget, ReadsEveryFormOnceAndRefusesTheRest) {
    // The current directory is read once, so a relative name such as "tty" can be expected as an
    // absolute path under it.
    const std::string here = std::filesystem::current_path().string();
    // Each row holds the input text, whether it must parse, and the kind, COM number and path
    // expected on success; refused rows leave the last three unchecked.
    const struct {
        const char* text;
        bool ok;
        Kind kind;
        int comPort;
        std::string path;
    } cases[] = {
        {"COM3", true, Kind::kComPort, 3, ""},
        {"com17", true, Kind::kComPort, 17, ""},
        {"12", true, Kind::kComPort, 12, ""},
        {"COM255", true, Kind::kComPort, 255, ""},
        {"COM0", false, Kind::kComPort, 0, ""},
        {"COM256", false, Kind::kComPort, 0, ""},
        {"COM1x", false, Kind::kComPort, 0, ""},
        {"COM", false, Kind::kComPort, 0, ""},
        {"0", false, Kind::kComPort, 0, ""},
        {"", false, Kind::kComPort, 0, ""},
        {"/dev/ttyUSB0", true, Kind::kPath, 0, "/dev/ttyUSB0"},
        {"/dev/../dev/ttyS1", true, Kind::kPath, 0, "/dev/ttyS1"},
        {"tty", true, Kind::kPath, 0, here + "/tty"},
        {"auto", true, Kind::kAuto, 0, ""},
        {"AUTO", true, Kind::kAuto, 0, ""},
        {"usb:0403:6001", true, Kind::kUsb, 0, ""},
        {"USB:16c0:0483:K00042", true, Kind::kUsb, 0, ""},
        {"usb:xyz", false, Kind::kUsb, 0, ""},
        {"usb:0403", false, Kind::kUsb, 0, ""},
    };
    // The rows show the accepted forms: COM is read in any case or as a bare number from 1 to 255,
    // "auto" in any case, and "usb:" followed by two hex fields with an optional third. Anything
    // else that parses is a path, which is made absolute and has ".." removed, as
    // "/dev/../dev/ttyS1" becomes "/dev/ttyS1".
    for (const auto& c : cases) {
        // Any failure message in this iteration carries the input text.
        SCOPED_TRACE(c.text);
        std::string error;
        const std::optional<PortTarget> target = ParsePortTarget(c.text, error);
        // This is an ASSERT, so a parse that unexpectedly fails stops before `target` is
        // dereferenced, and it prints the parser's message.
        ASSERT_EQ(target.has_value(), c.ok) << error;
        if (!c.ok) {
            // A refusal must always explain itself through `error`.
            EXPECT_FALSE(error.empty());
            continue;
        }
        // A success leaves `error` empty, so callers can rely on it after a good parse.
        EXPECT_TRUE(error.empty());
        EXPECT_EQ(target->kind, c.kind);
        // A COM number is named the one way, however it was written.
        EXPECT_EQ(target->given,
                  c.kind == Kind::kComPort ? "COM" + std::to_string(c.comPort) : c.text);
        // Only COM targets get a nonzero number. Parsing alone leaves `path` empty for COM and USB
        // targets; only path targets get one here.
        EXPECT_EQ(target->comPort, c.comPort);
        EXPECT_EQ(target->path, c.path);
    }
}

// Every message names the port as the user gave it, with what it resolved to.
TEST(PortTarget, NamedAsGivenWithWhereItLeads) {
    // COM17 is the only number in the map. COM3 still resolves to /dev/ttyS2 without an entry,
    // while COM18 resolves to nothing.
    const std::map<int, std::string> paths = {{17, "/dev/serial/by-id/usb-keypad"}};
    PortTarget com3 = PortTarget::ComPort(3);
    ResolveComPort(com3, paths);
    // Name shows the given text with the resolved path in parentheses.
    EXPECT_EQ(com3.Name(), "COM3 (/dev/ttyS2)");
    PortTarget com17 = PortTarget::ComPort(17);
    ResolveComPort(com17, paths);
    EXPECT_EQ(com17.Name(), "COM17 (/dev/serial/by-id/usb-keypad)");
    PortTarget com18 = PortTarget::ComPort(18);
    ResolveComPort(com18, paths);
    EXPECT_EQ(com18.path, "");  // no mapping: refused where it is given, never opened as ""
    // With no resolved path, Name is just the given text.
    EXPECT_EQ(com18.Name(), "COM18");

    std::string error;
    // The first test shows this text always parses, so it is dereferenced directly.
    PortTarget usb = *ParsePortTarget("usb:0403:6001", error);
    // A USB target's path is assigned here by hand, and Name shows it after the "usb:" text.
    usb.path = "/dev/ttyUSB0";
    EXPECT_EQ(usb.Name(), "usb:0403:6001 (/dev/ttyUSB0)");
    // For a path target the given text and the path are the same, so Name does not repeat it.
    EXPECT_EQ(ParsePortTarget("/dev/ttyUSB0", error)->Name(), "/dev/ttyUSB0");

    // The settings open the run's port, else Kavlo.ini's COM number through its mapping.
    PortSettings settings;
    // Without SetPortPath, PortSettings maps COM5 to /dev/ttyUSB0 by itself.
    settings.SetComPort(5);
    EXPECT_EQ(settings.Port.Name(), "COM5 (/dev/ttyUSB0)");
    // SetPortPath re-resolves the current port at once, so Name picks up the new path.
    settings.SetPortPath(5, "/dev/pts/5");
    EXPECT_EQ(settings.Port.Name(), "COM5 (/dev/pts/5)");
    RunSettings run;
    run.port = ParsePortTarget("/dev/pts/7", error);
    // ApplyTo replaces the COM port with the run's path target. ComNumber then drops to 0, but
    // HasPort stays true because a path is set.
    run.ApplyTo(settings);
    EXPECT_EQ(settings.Port.path, "/dev/pts/7");
    EXPECT_EQ(settings.ComNumber(), 0);
    EXPECT_TRUE(settings.HasPort());
}

// Each number an operation defines comes with its step and a reason; the numbers stay.
TEST(DeviceResult, EveryFailureNumberHasAStepAndAReason) {
    // These are the named failures of the user download, erase and HID operations; numeric ranges
    // are added below.
    std::vector<DeviceResult> failures = {
        UserDownloadResult::kPortNotAvailable,
        UserDownloadResult::kNoEcho,
        UserDownloadResult::kWrongEcho,
        EraseResult::kPortNotAvailable,
        EraseResult::kRefused,
        EraseResult::kNoAnswer,
        HidLink::EraseUserResult::kDeviceNotAvailable,
        HidLink::EraseUserResult::kFailed,
        HidLink::EraseUserResult::kNoStatus,
        HidLink::EraseRomResult::kDeviceNotAvailable,
        HidLink::EraseRomResult::kNotSent,
    };
    // The filter keeps -3 to -1 and 101 to 110 from the upgrade range; 0 to 100 and anything below
    // -3 are left out.
    for (int n = static_cast<int>(UpgradeResult::kBootloaderTooOld); n <= 110; ++n) {
        if (n >= -3 && (n < 0 || n >= 101)) {
            failures.push_back(static_cast<UpgradeResult>(n));
        }
    }
    // Scanner results 3 to 8 are the six failures the scanner tests produce.
    for (int n = 3; n <= 8; ++n) {
        failures.push_back(static_cast<ScannerResult>(n));
    }
    // Block code 6 is skipped. Each remaining code appears alone and added to every thousand from
    // 1000 to 12000, so 5 yields 1005 through 12005.
    for (int block : {1, 2, 3, 4, 5, 7, 8, 9, 10}) {
        failures.push_back(static_cast<BlockResult>(block));
        for (int base = 1000; base <= 12000; base += 1000) {
            failures.push_back(static_cast<RomDownloadResult>(base + block));
        }
    }
    // Every failure must have a step and a reason, and the reason must not be the generic "failed
    // with error" text.
    for (const DeviceResult& r : failures) {
        SCOPED_TRACE(r.number);
        EXPECT_FALSE(r.Succeeded());
        EXPECT_FALSE(r.step.empty());
        EXPECT_FALSE(r.reason.empty());
        EXPECT_EQ(r.reason.find("failed with error"), std::string::npos);
    }
    // For 6005 the thousands select "block 3 of 8" and the 5 selects "read back"; 11007 gives
    // "block 8 of 8: program". The number itself is kept as given.
    const DeviceResult rom = RomDownloadResult(6005);
    EXPECT_EQ(rom.number, 6005);
    EXPECT_EQ(rom.step, "ROM key data, block 3 of 8: read back");
    EXPECT_EQ(DeviceResult(RomDownloadResult(11007)).step, "ROM key data, block 8 of 8: program");
    EXPECT_TRUE(DeviceResult(UserDownloadResult::kOk).Succeeded());
    EXPECT_TRUE(DeviceResult(UserDownloadResult::kPortNotAvailable).PortNotAvailable());
}

}  // namespace
}  // namespace loader
