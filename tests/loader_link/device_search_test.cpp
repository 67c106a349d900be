// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/device_search.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/base/temp_folder.h"
#include "tests/support/link_fakes/fake_serial_ports.h"
#include "tests/support/link_fakes/hid_fake_backend.h"

namespace loader {
namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte so a test can compare it exactly with its text from before the
// search.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DeviceSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ini = (dir / "Kavlo.ini").string();
        // Writes CRLF lines with non-default line settings, bBrontelK set and a 50 ms delay, so
        // the tests can see which values a successful search overwrites and which it keeps.
        std::ofstream(ini, std::ios::binary) << "[Com Port Configuration]\r\n"
                                                "ComPort=2\r\nBaudRate=19200\r\nDataBits=7\r\n"
                                                "StopBits=2\r\nParity=Even\r\nbBrontelK=1\r\n"
                                                "DownloadDelay=50\r\n";
        // Snapshot used to show that a failed search leaves the file byte-identical.
        original = ReadAll(ini);
        settings = LoadPortSettings(ini);
    }

    DeviceSearchResult Search() {
        // The save callback counts its calls and writes to the temp file, so tests check both how
        // often the search saves and what ends up on disk.
        DeviceSearchLinks links{ports,
                                clock,
                                hid,
                                [this](const PortSettings& s) {
                                    ++saves;
                                    SavePortSettings(ini, s);
                                },
                                {}};
        return SearchDevice(settings, identity, links);
    }

    // The default table: COM1-4 /dev/ttyS0-3, COM5-10 /dev/ttyUSB0-5, COM11-16 /dev/ttyACM0-5.
    void AddPort(const std::string& path, uint8_t letter = 0, int openError = 0) {
        // A letter of 0 gives a port that opens but never identifies, as ttyS1 and ttyS2 show
        // below. A nonzero error makes its open fail with that errno.
        ports.nodes[path] = {openError, letter};
    }

    testsupport::TempFolder temp;
    fs::path dir = temp.Path();
    std::string ini;
    std::string original;
    common::VirtualClock clock;
    // The serial fake and the HID backend share one virtual clock with the link.
    testsupport::FakeSerialPorts ports{clock};
    testsupport::FakeHidBackend hidBackend{&clock};
    HidLink hid{hidBackend, clock};
    PortSettings settings;
    // Receives what the search learns, such as ConnectionLetter.
    DeviceIdentity identity;
    int saves = 0;
};

// Ports are probed in COM order and opened only when the probe succeeds. The search stops at COM5,
// the first port to identify, so COM6 is never probed and the HID device is never touched.
TEST_F(DeviceSearchTest, StopsAtTheFirstPortThatAnswersAndSavesIt) {
    AddPort("/dev/ttyS1");
    AddPort("/dev/ttyS2");
    AddPort("/dev/ttyUSB0", 'r');
    AddPort("/dev/ttyUSB1", 'R');
    hidBackend.AddDevice("/dev/hidraw0");

    const DeviceSearchResult result = Search();

    EXPECT_EQ(result.outcome, DeviceSearchResult::kFoundSerial);
    EXPECT_EQ(result.comPort, 5);
    EXPECT_EQ(identity.ConnectionLetter, 'r');
    // ttyS0 and ttyS3 have no node, so they are probed but never opened.
    EXPECT_EQ(ports.probed, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                                      "/dev/ttyS3", "/dev/ttyUSB0"}));
    // Identified on every port that opened, always at 9600 8N1.
    ASSERT_EQ(ports.opened.size(), 3u);
    EXPECT_EQ(ports.opened[0].path, "/dev/ttyS1");
    EXPECT_EQ(ports.opened[1].path, "/dev/ttyS2");
    EXPECT_EQ(ports.opened[2].path, "/dev/ttyUSB0");
    for (const auto& open : ports.opened) {
        EXPECT_EQ(open.settings.baudRate, 9600);
        EXPECT_EQ(open.settings.dataBits, 8);
        EXPECT_EQ(open.settings.stopBits, kOneStopBit);
        EXPECT_EQ(open.settings.parity, kParityNone);
    }
    EXPECT_TRUE(hidBackend.events.empty());

    // One save rewrites the file with COM5 and 9600 8N1 and clears bBrontelK, but keeps the 50 ms
    // DownloadDelay. The in-memory settings change the same way.
    EXPECT_EQ(saves, 1);
    const PortSettings saved = LoadPortSettings(ini);
    EXPECT_EQ(saved.ComNumber(), 5);
    EXPECT_EQ(saved.BaudRate, 9600);
    EXPECT_EQ(saved.DataBits, 8);
    EXPECT_EQ(saved.StopBits, kOneStopBit);
    EXPECT_EQ(saved.Parity, kParityNone);
    EXPECT_FALSE(saved.bBrontelK);
    EXPECT_EQ(saved.DownloadDelay.Ms(), 50);
    EXPECT_EQ(settings.ComNumber(), 5);
    EXPECT_EQ(settings.DownloadDelay.Ms(), 50);
}

// Runs two cases in one test, calling SetUp and TearDown by hand so each case starts from a fresh
// settings file.
TEST_F(DeviceSearchTest, FallsBackToUsbHid) {
    struct Case {
        const char* name;
        bool silentPortPresent;
        int comPort;  // saved: the last port probed, or the old value
    };
    // COM3 is /dev/ttyS2 in the default table. It opens but stays silent, so its number is what
    // gets saved. With no port at all, the 2 from the file stays.
    for (const Case& c : {Case{"a silent COM3", true, 3}, Case{"no COM port at all", false, 2}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp does not touch the fakes, so whatever the last case added is cleared here.
        ports.nodes.clear();
        hidBackend.interfaces.clear();
        if (c.silentPortPresent) {
            AddPort("/dev/ttyS2");
        }
        // This first device has an explicit vendor/product pair and is not chosen. The search
        // settles on /dev/hidraw2, which is added with default IDs.
        hidBackend.AddDevice("/dev/hidraw1", 0x16C0, 0x0605);
        hidBackend.AddDevice("/dev/hidraw2");

        const DeviceSearchResult result = Search();

        EXPECT_EQ(result.outcome, DeviceSearchResult::kFoundHid);
        // The search probes all sixteen slots before it turns to HID.
        EXPECT_EQ(ports.probed.size(), 16u);
        EXPECT_EQ(hid.DevicePath(), "/dev/hidraw2");
        const PortSettings saved = LoadPortSettings(ini);
        EXPECT_TRUE(saved.bBrontelK);
        EXPECT_EQ(saved.ComNumber(), c.comPort);
        EXPECT_EQ(saved.BaudRate, 9600);
        EXPECT_EQ(saved.DataBits, 8);
        EXPECT_EQ(saved.StopBits, kOneStopBit);
        EXPECT_EQ(saved.Parity, kParityNone);
        // probed keeps growing across cases, so it is emptied to keep the count at 16 in the next
        // case.
        ports.probed.clear();
        TearDown();
    }
}

TEST_F(DeviceSearchTest, NothingFoundRestoresTheSettingsAndLeavesTheFileAlone) {
    AddPort("/dev/ttyS0");
    AddPort("/dev/ttyACM5");
    // probed[6] below shows the custom path is probed in COM7's slot.
    settings.SetPortPath(7, "/tmp/pty-7");
    const PortSettings before = settings;
    // With the HID library missing, the fallback reports kNoLibrary.
    hidBackend.libraryPresent = false;

    const DeviceSearchResult result = Search();

    EXPECT_EQ(result.outcome, DeviceSearchResult::kNotFound);
    EXPECT_EQ(result.hidStatus, HidFindStatus::kNoLibrary);
    EXPECT_EQ(ports.probed.size(), 16u);
    EXPECT_EQ(ports.probed[6], "/tmp/pty-7");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(ReadAll(ini), original);

    // After failing, the in-memory settings keep their line values and paths, but ComNumber ends
    // at 0 rather than the file's 2, and bBrontelK is cleared.
    EXPECT_EQ(settings.ComNumber(), 0);
    EXPECT_FALSE(settings.bBrontelK);
    EXPECT_EQ(settings.BaudRate, before.BaudRate);
    EXPECT_EQ(settings.DataBits, before.DataBits);
    EXPECT_EQ(settings.StopBits, before.StopBits);
    EXPECT_EQ(settings.Parity, before.Parity);
    EXPECT_EQ(settings.DownloadDelay, before.DownloadDelay);
    EXPECT_EQ(settings.PortPaths, before.PortPaths);
    // With no denied or busy port to name, the failure text is the generic message.
    EXPECT_EQ(SearchFailureText(result), kSearchFailedText);
}

TEST_F(DeviceSearchTest, FailureTextNamesWhatTheUserMayNotOpen) {
    // /dev/ttyUSB1 is COM6 and /dev/ttyACM0 is COM11. EACCES counts as denied and EBUSY as in use.
    // Only the denied port lands in deniedPorts.
    AddPort("/dev/ttyUSB1", 'R', EACCES);
    AddPort("/dev/ttyACM0", 'R', EBUSY);
    hidBackend.AddDevice("/dev/hidraw0");
    // The HID open is refused as well, giving kPermissionDenied and the udev advice in the text.
    hidBackend.openErrors["/dev/hidraw0"] = EACCES;

    const DeviceSearchResult result = Search();

    EXPECT_EQ(result.outcome, DeviceSearchResult::kNotFound);
    EXPECT_EQ(result.hidStatus, HidFindStatus::kPermissionDenied);
    ASSERT_EQ(result.deniedPorts.size(), 1u);
    EXPECT_EQ(result.deniedPorts[0].comPort, 6);
    const std::string text = SearchFailureText(result);
    EXPECT_NE(text.find("udev rule"), std::string::npos);
    EXPECT_NE(text.find("No permission to open COM6 (/dev/ttyUSB1)."), std::string::npos);
    EXPECT_NE(text.find("COM11 (/dev/ttyACM0) is in use by another program."), std::string::npos)
        << text;
    // Once specific reasons are known, the generic "Could not locate" text is left out.
    EXPECT_EQ(text.find("Could not locate"), std::string::npos);
    EXPECT_EQ(ReadAll(ini), original);
}

}  // namespace
}  // namespace loader
