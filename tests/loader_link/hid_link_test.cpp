// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_link.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/link_fakes/hid_fake_backend.h"

namespace loader {
namespace {

using testsupport::FakeHidBackend;
using HidEvent = FakeHidBackend::Event;

// A report as hex text, e.g. "000240100000".
std::string Hex(const HidReport& report) {
    // Each byte becomes two lower-case hex digits, high nibble first, so a six-byte report reads
    // as twelve characters, as in the packing cases below.
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (uint8_t b : report) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Turns every report the fake recorded into hex, in send order, so a whole exchange can be
// compared against one vector of strings.
std::vector<std::string> HexReports(const FakeHidBackend& fake) {
    std::vector<std::string> out;
    for (const HidReport& r : fake.SentReports()) {
        out.push_back(Hex(r));
    }
    return out;
}

// Joins the payload bytes the fake recorded into text, so the erase tests compare whole command
// sequences however they were split into reports.
std::string Text(const FakeHidBackend& fake) {
    const std::vector<uint8_t> bytes = fake.SentBytes();
    return std::string(bytes.begin(), bytes.end());
}

// Returns the time of the first event of that kind, or -1 when none was recorded, so a missing
// event makes any elapsed-time check fail instead of pass.
int64_t TimeOf(const FakeHidBackend& fake, HidEvent::Kind kind) {
    for (const HidEvent& e : fake.events) {
        if (e.kind == kind) {
            return e.timeMs;
        }
    }
    return -1;
}

// The fake backend and the link share one virtual clock, so every report delay and pause is
// counted exactly instead of measured.
class HidLinkTest : public ::testing::Test {
protected:
    // Finds the one scripted device so the operations have a path to open.
    void AttachDevice() {
        fake.AddDevice("/dev/hidraw3");
        ASSERT_TRUE(link.FindHidDevice());
        // Clearing the events drops whatever discovery recorded, so the counts and times in each
        // test cover only the operation under test.
        fake.events.clear();
    }

    // Every operation leaves the handle closed and the library released.
    void ExpectReleased() {
        EXPECT_FALSE(fake.IsOpen());
        EXPECT_FALSE(fake.IsBound());
        EXPECT_FALSE(fake.handleOutlivedLibrary);
    }

    // The clock is declared first because members are built in declaration order and both the fake
    // and the link take it at construction; the link likewise needs the fake to exist already.
    common::VirtualClock clock;
    FakeHidBackend fake{&clock};
    HidLink link{fake, clock};
};

TEST_F(HidLinkTest, SendHidTextPacksFourBytesAReportWithTenMsEach) {
    AttachDevice();
    ASSERT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kOpened);
    struct Case {
        std::string bytes;
        std::vector<std::string> reports;
    };
    // Each report is a zero byte, a count byte and up to four payload bytes padded with zeros:
    // "ABCDE" gives one report with count 4 and one with count 1, while the empty string sends
    // nothing.
    const std::vector<Case> cases = {
        {"", {}},
        {"\x40\x10", {"000240100000"}},
        {"@CErasing ROM 1of2",
         {"000440434572", "00046173696e", "00046720524f", "00044d20316f", "000266320000"}},
        {"ABCDE", {"000441424344", "000145000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        fake.events.clear();
        const int64_t start = clock.NowMs();
        EXPECT_EQ(link.SendHidText(c.bytes), HidLink::SendResult::kSent);
        EXPECT_EQ(HexReports(fake), c.reports);
        // Each report adds ten virtual milliseconds, so "ABCDE" takes 20 ms and the empty case
        // takes none.
        EXPECT_EQ(clock.NowMs() - start, 10 * static_cast<int64_t>(c.reports.size()));
    }
}

TEST_F(HidLinkTest, SendHidTextDropsTheRestAfterAFailedReport) {
    AttachDevice();
    ASSERT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kOpened);
    // The second report, index 1, fails; two recorded reports and 20 ms show the send stops there
    // instead of going on with the remaining three.
    fake.failSetFeatureAt = 1;
    EXPECT_EQ(link.SendHidText("@CErasing ROM 1of2"), HidLink::SendResult::kReportFailed);
    EXPECT_EQ(fake.SentReports().size(), 2u);
    EXPECT_EQ(clock.NowMs(), 20);
}

TEST_F(HidLinkTest, FindHidDeviceTakesTheFirstOpenableDeviceWithBothIds) {
    struct Case {
        const char* name;
        std::vector<HidInterfaceInfo> interfaces;
        std::map<std::string, int> openErrors;
        bool found;
        std::string path;
        HidFindStatus status;
    };
    // Discovery takes the first interface whose two ids both match and that opens; EACCES alone
    // gives kPermissionDenied, ENOENT counts as not found, and a later openable match wins over an
    // earlier refused one.
    const std::vector<Case> cases = {
        {"nothing attached", {}, {}, false, "", HidFindStatus::kNotFound},
        {"first of two wins",
         {{"/dev/hidraw1", 0x16C0, 0x0606}, {"/dev/hidraw2", 0x16C0, 0x0606}},
         {},
         true,
         "/dev/hidraw1",
         HidFindStatus::kFound},
        {"other product and other vendor ignored",
         {{"/dev/hidraw0", 0x16C0, 0x0605},
          {"/dev/hidraw1", 0x16C1, 0x0606},
          {"/dev/hidraw2", 0x16C0, 0x0606}},
         {},
         true,
         "/dev/hidraw2",
         HidFindStatus::kFound},
        {"only a different product",
         {{"/dev/hidraw0", 0x16C0, 0x0607}},
         {},
         false,
         "",
         HidFindStatus::kNotFound},
        {"present but not permitted",
         {{"/dev/hidraw4", 0x16C0, 0x0606}},
         {{"/dev/hidraw4", EACCES}},
         false,
         "",
         HidFindStatus::kPermissionDenied},
        {"unopenable one passed over",
         {{"/dev/hidraw4", 0x16C0, 0x0606}, {"/dev/hidraw5", 0x16C0, 0x0606}},
         {{"/dev/hidraw4", EACCES}},
         true,
         "/dev/hidraw5",
         HidFindStatus::kFound},
        {"vanished meanwhile",
         {{"/dev/hidraw4", 0x16C0, 0x0606}},
         {{"/dev/hidraw4", ENOENT}},
         false,
         "",
         HidFindStatus::kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend and link per case keep a path found in one case out of the next; the
        // last check requires discovery to release the library afterwards.
        FakeHidBackend backend;
        backend.interfaces = c.interfaces;
        backend.openErrors = c.openErrors;
        HidLink hid(backend, clock);
        EXPECT_EQ(hid.FindHidDevice(), c.found);
        EXPECT_EQ(hid.DevicePath(), c.path);
        EXPECT_EQ(hid.LastFindStatus(), c.status);
        EXPECT_FALSE(backend.IsBound());
    }
}

TEST_F(HidLinkTest, FindEmptiesThePathOfAnEarlierDevice) {
    AttachDevice();
    // With every interface gone, the second discovery fails and must clear the remembered path, so
    // a later read does not open the old device.
    fake.interfaces.clear();
    EXPECT_FALSE(link.FindHidDevice());
    EXPECT_EQ(link.DevicePath(), "");
    EXPECT_EQ(link.ReadHidStatus(), std::nullopt);
}

TEST_F(HidLinkTest, ReadHidStatusBindsAnewAndReleasesAfterwards) {
    AttachDevice();
    // Byte 1 is the firmware version, bytes 2 and 3 form the hardware word high byte first, and
    // bit 0x80 of byte 4 and bit 0x04 of byte 5 set the two flags, as this read and the second one
    // show.
    fake.statusReport = {0, 0x62, 0x01, 0x23, 0x80, 0x04};
    const auto status = link.ReadHidStatus();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->FirmwareVersion(), 0x62);
    EXPECT_EQ(status->HardwareWord(), 0x0123);
    EXPECT_TRUE(status->BootloaderInstalled());
    EXPECT_TRUE(status->UserAreaBlank());
    EXPECT_EQ(fake.Count(HidEvent::kBind), 1);
    // An empty open path and the released state show the read closes the handle and unbinds before
    // it returns.
    EXPECT_EQ(fake.OpenPath(), "");
    ExpectReleased();

    fake.statusReport[4] = 0x7F;
    fake.statusReport[5] = 0xFB;
    const auto second = link.ReadHidStatus();
    ASSERT_TRUE(second.has_value());
    EXPECT_FALSE(second->BootloaderInstalled());
    EXPECT_FALSE(second->UserAreaBlank());
    // A second bind shows each read binds the library again instead of keeping the binding from
    // the first read.
    EXPECT_EQ(fake.Count(HidEvent::kBind), 2);
}

TEST_F(HidLinkTest, ReadHidStatusFailures) {
    // No discovery yet: the empty path does not open.
    EXPECT_EQ(link.ReadHidStatus(), std::nullopt);
    EXPECT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kCannotOpen);
    ExpectReleased();

    // Even with a device found, a failing feature read gives no status and must not leave the
    // handle open.
    AttachDevice();
    fake.failGetFeature = true;
    EXPECT_EQ(link.ReadHidStatus(), std::nullopt);
    ExpectReleased();
}

TEST_F(HidLinkTest, OpenHidDeviceResults) {
    AttachDevice();
    EXPECT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kOpened);
    EXPECT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kAlreadyOpen);
    EXPECT_TRUE(fake.IsOpen());
    // The test closes and unbinds the fake directly, so the next open starts from a released
    // backend instead of getting kAlreadyOpen.
    fake.Close();
    fake.Unbind();

    // Unplugged, or the udev rule is missing: the errno tells the two apart.
    fake.openErrors["/dev/hidraw3"] = EACCES;
    EXPECT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kCannotOpen);
    EXPECT_EQ(link.LastOpenError(), EACCES);
    ExpectReleased();

    // A missing library gives kNoLibrary, distinct from kCannotOpen, although a path is known.
    fake.libraryPresent = false;
    EXPECT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kNoLibrary);
}

TEST_F(HidLinkTest, EraseUserByStatusByteFive) {
    // The head is sent before the status read and the tail after the verdict; only the middle text
    // depends on byte five.
    const std::string head = std::string("\x40\x45\x40\x10", 4) + "@CErasing USER... \x40\x16\x01";
    const std::string tail = std::string("@CRebooting...\x40\x04", 16);
    // The outcome follows bit 0x04 of byte five: 0x04 and 0xFC both have it set and finish done,
    // 0x00 lacks it and fails. The 18-byte done text takes five reports (50 ms) and the 21-byte
    // fail text six (60 ms), and failure pauses 2000 ms instead of 1000.
    struct Case {
        uint8_t byte5;
        HidLink::EraseUserResult result;
        std::string middle;
        int64_t closedAtMs;
    };
    // Reads the status at 480 ms: 8 reports of 10 ms and two 200 ms pauses.
    const std::vector<Case> cases = {
        {0x04, HidLink::EraseUserResult::kDone, "@CErase USER done!", 480 + 50 + 1000 + 50 + 200},
        {0xFC, HidLink::EraseUserResult::kDone, "@CErase USER done!", 480 + 50 + 1000 + 50 + 200},
        {0x00, HidLink::EraseUserResult::kFailed, std::string("@CErase USER fail!\x40\x42\xFF", 21),
         480 + 60 + 2000 + 50 + 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte5));
        // Clearing the interfaces before AttachDevice keeps exactly one scripted device per case,
        // since AttachDevice adds the same path every time.
        fake.events.clear();
        fake.interfaces.clear();
        AttachDevice();
        const int64_t start = clock.NowMs();
        fake.statusReport = {0, 0x62, 0, 0, 0, c.byte5};
        EXPECT_EQ(link.EraseUserHid(), c.result);
        EXPECT_EQ(Text(fake), head + c.middle + tail);
        // Times are taken from the case start because the clock keeps running across cases.
        EXPECT_EQ(TimeOf(fake, HidEvent::kGet) - start, 480);
        EXPECT_EQ(TimeOf(fake, HidEvent::kClose) - start, c.closedAtMs);
        ExpectReleased();
    }
}

TEST_F(HidLinkTest, EraseUserStopsWhenTheStatusCannotBeRead) {
    AttachDevice();
    // A failed status read gives kNoStatus, and the sent text stops after the head, so nothing
    // that follows the status read goes out.
    fake.failGetFeature = true;
    EXPECT_EQ(link.EraseUserHid(), HidLink::EraseUserResult::kNoStatus);
    EXPECT_EQ(Text(fake), std::string("\x40\x45\x40\x10", 4) + "@CErasing USER... \x40\x16\x01");
    ExpectReleased();
}

TEST_F(HidLinkTest, EraseRomSendsTheHigherBlockFirst) {
    struct Case {
        uint8_t firmware;
        uint8_t first;
        uint8_t second;
    };
    // Firmware 0x60 and above gets blocks 0x72 and 0x71, anything below gets 0x34 and 0x33; in
    // every case the higher block goes first.
    const std::vector<Case> cases = {{0x61, 0x72, 0x71}, {0x60, 0x72, 0x71}, {0x5F, 0x34, 0x33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.firmware));
        fake.interfaces.clear();
        AttachDevice();
        const int64_t start = clock.NowMs();
        EXPECT_EQ(link.EraseRomHid(c.firmware), HidLink::EraseRomResult::kSent);
        const std::vector<std::string> reports = HexReports(fake);
        // Ten reports in all: the last three are the two blocks and the restart, each in its own
        // report, so seven reports come before them.
        ASSERT_EQ(reports.size(), 10u);
        const std::string blocks = {'\x40', '\x13', static_cast<char>(c.first),
                                    '\x40', '\x13', static_cast<char>(c.second),
                                    '\x40', '\x04'};
        EXPECT_EQ(Text(fake), std::string("\x40\x45\x40\x10", 4) + "@CErasing ROM 1of2" + blocks);
        // Each erase block alone in its report, after the pauses.
        std::vector<int64_t> setTimes;
        for (const HidEvent& e : fake.events) {
            if (e.kind == HidEvent::kSet) {
                setTimes.push_back(e.timeMs - start);
            }
        }
        // The two blocks and the restart go out 210 ms apart from 270 ms on, and the handle closes
        // 210 ms after the restart.
        EXPECT_EQ(setTimes[7], 270);
        EXPECT_EQ(setTimes[8], 480);
        EXPECT_EQ(setTimes[9], 690);
        EXPECT_EQ(TimeOf(fake, HidEvent::kClose) - start, 900);
        // The ROM erase never reads the status.
        EXPECT_EQ(fake.Count(HidEvent::kGet), 0);
        ExpectReleased();
    }
}

TEST_F(HidLinkTest, EraseRomReportsAnEraseBlockThatCouldNotBeSent) {
    AttachDevice();
    fake.failSetFeatureAt = 8;  // the lower block
    // Index 8 is the second block, the eighth and ninth of the ten reports being the two blocks;
    // losing either block makes the whole erase kNotSent.
    EXPECT_EQ(link.EraseRomHid(0x62), HidLink::EraseRomResult::kNotSent);
    // The sequence still ends with the restart.
    EXPECT_EQ(Hex(fake.SentReports().back()), "000240040000");
    ExpectReleased();
}

// Without the library every operation reports that nothing is available, and not a single backend
// event is recorded.
TEST_F(HidLinkTest, WithoutTheLibraryEverythingIsNotAvailable) {
    fake.AddDevice("/dev/hidraw3");
    fake.libraryPresent = false;
    EXPECT_FALSE(link.FindHidDevice());
    EXPECT_EQ(link.LastFindStatus(), HidFindStatus::kNoLibrary);
    EXPECT_EQ(link.OpenHidDevice(), HidLink::OpenResult::kNoLibrary);
    EXPECT_EQ(link.ReadHidStatus(), std::nullopt);
    EXPECT_EQ(link.EraseUserHid(), HidLink::EraseUserResult::kDeviceNotAvailable);
    EXPECT_EQ(link.EraseRomHid(0x62), HidLink::EraseRomResult::kDeviceNotAvailable);
    EXPECT_TRUE(fake.events.empty());
}

TEST_F(HidLinkTest, ErasesOfAnUnpluggedDeviceAreNotAvailable) {
    AttachDevice();
    fake.interfaces.clear();  // gone since discovery
    // A device gone since discovery makes both erases unavailable before any report is sent.
    EXPECT_EQ(link.EraseUserHid(), HidLink::EraseUserResult::kDeviceNotAvailable);
    EXPECT_EQ(link.EraseRomHid(0x62), HidLink::EraseRomResult::kDeviceNotAvailable);
    EXPECT_TRUE(fake.SentReports().empty());
    ExpectReleased();
}

}  // namespace
}  // namespace loader
