// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/transfer_estimate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

#include "loader/link/firmware_upgrade.h"
#include "loader/link/rom_download.h"
#include "loader/link/scanner_transfer.h"
#include "loader/link/user_image_download.h"
#include "sim_link_fixture.h"

namespace loader {
namespace {

// Each transfer runs against the simulated device on the virtual clock, whose line carries
// ten bit times a byte both ways: the estimate must land within 5 % of what it took.
class TransferEstimate : public testing::SimLink {
protected:
    // Sets the baud and clamped delay in both the port settings and the simulated line's config,
    // then calls Start. It times the transfer on the virtual clock and accepts an estimate within
    // 5 % of the time taken. For example, a run that took 2000 ms passes for any estimate from
    // 1900 to 2100 ms.
    void ExpectClose(const std::string& what, int baud, int delay,
                     const std::function<int()>& transfer, int64_t expected) {
        settings_.BaudRate = baud;
        // The delay goes through the same clamping the transport uses, so an out-of-range delay
        // such as INT_MAX is timed as the bounded value.
        settings_.DownloadDelay = common::DownloadDelay::Clamped(delay);
        config_.baudRate = baud;
        // Start comes after the settings are written so that the run begins with this case's baud
        // and delay.
        Start();
        const int64_t start = clock_.NowMs();
        ASSERT_EQ(transfer(), 0) << what;
        const int64_t took = clock_.NowMs() - start;
        // The tolerance is taken from the measured time, not from the estimate.
        EXPECT_LE(std::abs(static_cast<double>(expected - took)), 0.05 * took)
            << what << " at " << baud << " baud, delay " << delay << ": estimate " << expected
            << " ms, took " << took << " ms";
    }
};

TEST_F(TransferEstimate, UserImage) {
    UserImage image;
    for (size_t i = 0; i < image.data.size(); ++i) {
        // The pattern is i * 7 truncated to a byte, so it repeats every 256 bytes and never stays
        // constant.
        image.data[i] = static_cast<uint8_t>(i * 7);
    }
    struct Case {
        int length, baud, delay;
    };
    // 1200 baud: the echo takes longer than the pause after each byte. A delay beyond its
    // bounds is taken as the transport takes it, 1000 ms.
    for (const Case& c :
         {Case{0, 9600, 0}, Case{300, 9600, 0}, Case{2000, 9600, 0}, Case{300, 9600, 50},
          Case{300, 1200, 0}, Case{300, 115200, 5}, Case{20, 9600, INT_MAX}}) {
        // The case's settings are rebuilt in a local copy because the estimate is computed as an
        // argument, before ExpectClose writes them into the fixture.
        PortSettings s = settings_;
        s.BaudRate = c.baud;
        s.DownloadDelay = common::DownloadDelay::Clamped(c.delay);
        // A length of 0 checks that an empty image still costs the header and trailer time.
        ExpectClose(
            "user image of " + std::to_string(c.length), c.baud, c.delay,
            [&] {
                return ErrorNumber(
                    DownloadUserImage(*transport_, log_, image.data.data(), c.length));
            },
            ExpectedUserImageMs(c.length, s));
    }
}

TEST_F(TransferEstimate, RomUpgradeAndScanner) {
    RomImage rom;
    rom.advanced.fill(0x11);
    UpgradeImage upgrade;
    upgrade.flash.fill(0xFF);
    // Only three 512-byte blocks differ from the 0xFF fill. Block 116 starts 116 * 512 = 59392
    // bytes past kUpgradeFirstAddress.
    for (int block : {0, 5, 116}) {
        std::fill_n(upgrade.flash.begin() + kUpgradeFirstAddress + block * 512, 512, 0x5A);
    }
    ScannerBlock scanner;
    scanner.data.fill(0x33);
    // 513 is one byte more than a whole 512, so the last block is a partial one.
    scanner.length = 513;

    for (const auto& [baud, delay] : {std::pair{9600, 0}, std::pair{38400, 20}}) {
        PortSettings s = settings_;
        s.BaudRate = baud;
        s.DownloadDelay = common::DownloadDelay::Clamped(delay);
        ExpectClose(
            "ROM", baud, delay,
            [&] { return ErrorNumber(DownloadRom(*transport_, log_, rom, 0x62)); },
            ExpectedRomMs(s));
        ExpectClose(
            "scanner", baud, delay,
            [&] { return ErrorNumber(TransferScannerConfig(*transport_, log_, scanner)); },
            ExpectedScannerMs(scanner.length, s));
        // The identity is reset before each upgrade so the version text is this run's alone; the
        // estimate for it is asked with false.
        identity_ = {};
        identity_.VersionText = "BRONTEL SIM V6.2";
        ExpectClose(
            "upgrade", baud, delay,
            [&] { return ErrorNumber(UpgradeFirmware(*transport_, log_, upgrade, identity_)); },
            ExpectedUpgradeMs(upgrade, s, false));
    }
}

TEST_F(TransferEstimate, PicksTheTransferOfTheFileHeld) {
    DeviceFiles files;
    files.hexImage.length = 100;
    files.ckdImage.length = 900;
    DeviceIdentity identity;
    // With no file type set, no estimate is given.
    EXPECT_FALSE(ExpectedDownloadMs(files, settings_, identity));
    files.fileType = kFileHex;
    // Each file type draws on its own image's length: hex on 100 bytes, ckd on 900.
    EXPECT_EQ(ExpectedDownloadMs(files, settings_, identity), ExpectedUserImageMs(100, settings_));
    files.fileType = kFileCkd;
    EXPECT_EQ(ExpectedDownloadMs(files, settings_, identity), ExpectedUserImageMs(900, settings_));
    files.fileType = kFileUpg;
    // With this version text, the download estimate for an upgrade is the true variant, and that
    // variant is the shorter one.
    identity.VersionText = "Bootloader v1.20";
    EXPECT_EQ(ExpectedDownloadMs(files, settings_, identity),
              ExpectedUpgradeMs(files.upgradeImage, settings_, true));
    EXPECT_LT(ExpectedUpgradeMs(files.upgradeImage, settings_, true),
              ExpectedUpgradeMs(files.upgradeImage, settings_, false));
}

// The text is rounded to the nearest second: 499 gives 0 s and 500 gives 1 s. 59600 rounds to 60 s
// and so shows as 1 min 00 s. 185000 shows as 3 min 05 s, with two-digit seconds.
TEST(DurationText, SecondsAndMinutes) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 s"},      {499, "0 s"},          {500, "1 s"},
        {25400, "25 s"}, {59600, "1 min 00 s"}, {185000, "3 min 05 s"}};
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(DurationText(ms), text) << ms;
    }
}

}  // namespace
}  // namespace loader
