// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/firmware_upgrade.h"

#include <gtest/gtest.h>

#include <functional>

#include "loader/link/device_protocol.h"
#include "sim_link_fixture.h"
#include "wire/device_commands.h"

namespace loader {
namespace {

using sim::FaultKind;
using testing::Contains;
using testing::Wire;

// Data in block 1 (0x1000) and in the last block (0xF800); everything else blank.
UpgradeImage Image(bool needsNewBootloader) {
    // Every block is blank except the two filled below, so the upgrade should send only those two.
    UpgradeImage image;
    image.flash.fill(0xFF);
    for (int i = 0; i < 512; ++i) {
        image.flash[0x1000 + i] = static_cast<uint8_t>(i * 3);
        image.flash[0xF800 + i] = static_cast<uint8_t>(i * 5 + 1);
    }
    // A non-blank byte below 0x1000 checks that this region is never written. The device still
    // reads 0xFF there afterwards.
    image.flash[0x0100] = 0x00;  // below 0x1000: never sent
    image.needsNewBootloader = needsNewBootloader;
    return image;
}

// Expected progress lines from block `from` through kUpgradeBlocks. Each line says "of 117".
std::string BlockLines(int from) {
    std::string lines;
    for (int j = from; j <= kUpgradeBlocks; ++j) {
        lines += "\r\n...Flash data, block " + std::to_string(j) + " of 117";
    }
    return lines;
}

// Each test gets a simulated device whose bootloader is 0x12 (reported as "Bootloader v1.20"). Its
// identity shows the application text, meaning the upgrade starts outside the bootloader.
class Upgrade : public testing::SimLink {
protected:
    Upgrade() {
        config_.bootloaderVersion = 0x12;
        identity_.VersionText = "BRONTEL SIM V6.2";
    }
    UpgradeResult Run(const UpgradeImage& image) {
        return UpgradeFirmware(*transport_, log_, image, identity_);
    }
};

TEST_F(Upgrade, FromTheApplicationThroughTheBootloader) {
    Start();
    const UpgradeImage image = Image(true);
    ASSERT_EQ(Run(image), UpgradeResult::kOk);

    const auto& flash = device_->Memory().Flash();
    EXPECT_TRUE(
        std::equal(image.flash.begin() + 0x1000, image.flash.end(), flash.begin() + 0x1000));
    EXPECT_EQ(flash[0x0100], 0xFF);
    // Two erase-block commands, one per non-blank block.
    EXPECT_EQ(device_->CommandCount(cmd::kEraseBlock), 2);  // blank blocks are skipped
    // The first open is at 9600, the configured speed. After the speed change the port is reopened
    // three times at 115200.
    EXPECT_EQ(OpenBauds(), (std::vector<int>{9600, 115200, 115200, 115200}));
    // Order on the wire: the bootloader start text and command, the guard pair, then the speed
    // command 40 0F 07.
    EXPECT_TRUE(Contains(
        Written(), Wire()("@CBootLoader start")({0x40, 0x0B})(
                       {cmd::kBootloaderGuard[0], cmd::kBootloaderGuard[1]})({0x40, 0x0F, 0x07})));
    EXPECT_TRUE(Contains(Written(),
                         Wire()({0x40, 0x17})({cmd::kEraseAllGuard[0], cmd::kEraseAllGuard[1]})));

    EXPECT_EQ(log_.Text(),
              "\r\n...Switching to bootloader.\r\n...Switching to fast speed."
              "\r\n...Contacting bootloader.\r\n...erasing all flash.\r\n...Programming" +
                  BlockLines(1));
    // A full run from the application uses every progress step.
    EXPECT_EQ(log_.Calls(), kUpgradeMaxSteps);
    // The identity is rewritten from the bootloader's reply, version 0x12 in both forms.
    EXPECT_EQ(identity_.VersionText, "Bootloader v1.20");
    EXPECT_EQ(identity_.FirmwareVersion, 0x12);
    // One restart at the end takes the device back out of the bootloader.
    EXPECT_EQ(device_->Restarts(), 1);
    EXPECT_FALSE(device_->InBootloader());
    ExpectClosed();
}

TEST_F(Upgrade, DeviceAlreadyInTheBootloaderStartsWithTheSpeedChange) {
    config_.startInBootloader = true;  // a previous upgrade stopped there
    identity_.VersionText = "Bootloader v1.20";
    Start();
    ASSERT_EQ(Run(Image(false)), UpgradeResult::kOk);
    const std::vector<uint8_t> speed = Wire()({0x40, 0x0F, 0x07});
    // The speed command is the very first thing written, with nothing before it.
    EXPECT_TRUE(std::equal(speed.begin(), speed.end(), Written().begin()));
    EXPECT_FALSE(Contains(Written(), Wire()("@CBootLoader start")));
    EXPECT_EQ(device_->CommandCount(cmd::kEnterBootloader), 0);
    // Skipping the switch into the bootloader saves exactly one progress step.
    EXPECT_EQ(log_.Calls(), kUpgradeMaxSteps - 1);
    EXPECT_EQ(log_.Text().find("Switching to bootloader"), std::string::npos);
}

TEST_F(Upgrade, OldBootloaderRefusesImagesThatNeedANewOne) {
    config_.bootloaderVersion = 0x11;
    Start();
    // An image that needs bootloader 0x12 meets 0x11. The run stops before any erase-all and still
    // restarts the device.
    EXPECT_EQ(Run(Image(true)), UpgradeResult::kBootloaderTooOld);
    EXPECT_NE(log_.Text().find("\r\n***THIS FIRMWARE REQUIRES BOOTLOADER v1.20 OR HIGHER."
                               "\r\n...Upgrade cancelled."),
              std::string::npos);
    EXPECT_EQ(device_->CommandCount(cmd::kEraseAll), 0);
    EXPECT_EQ(device_->Restarts(), 1);
    ExpectClosed();

    // The port opens again and the restarted device answers at its own speed.
    IdentifySerialDevice(*transport_, false, identity_);
    // The restarted device identifies again through the same transport.
    EXPECT_TRUE(identity_.PortOpened);
    EXPECT_NE(identity_.ConnectionLetter, 0);
}

TEST_F(Upgrade, OldBootloaderTakesImagesThatDoNotNeedANewOne) {
    config_.bootloaderVersion = 0x11;
    Start();
    EXPECT_EQ(Run(Image(false)), UpgradeResult::kOk);
}

TEST_F(Upgrade, Failures) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        UpgradeResult result;
        int restarts;
    };
    // Returns a closure that, when a case is arranged, makes the simulator fault on the n-th use
    // of a command. `both` runs two such closures in turn.
    auto fault = [this](FaultKind kind, uint8_t code, int n) {
        return [=, this] { AddFault(kind, code, n); };
    };
    auto both = [](auto a, auto b) {
        return [=] {
            a();
            b();
        };
    };
    // No reply to the first program-block command, which sends the upgrade into recovery.
    const auto blockFails = fault(FaultKind::kNoReply, cmd::kProgramBlock, 1);
    const Case cases[] = {
        {"enter refused", fault(FaultKind::kWrongReply, cmd::kEnterBootloader, 1),
         UpgradeResult::kEnterRefused, 0},
        {"enter unanswered", fault(FaultKind::kNoReply, cmd::kEnterBootloader, 1),
         UpgradeResult::kEnterNoAnswer, 0},
        {"speed refused", fault(FaultKind::kWrongReply, cmd::kSpeed, 1),
         UpgradeResult::kSpeedRefused, 0},
        {"speed unanswered", fault(FaultKind::kNoReply, cmd::kSpeed, 1),
         UpgradeResult::kSpeedNoAnswer, 0},
        {"not a bootloader", [this] { config_.bootloaderText = "Loader v1.20"; },
         UpgradeResult::kNotBootloader, 0},
        {"erase refused", fault(FaultKind::kWrongReply, cmd::kEraseAll, 1),
         UpgradeResult::kEraseRefused, 0},
        {"erase unanswered", fault(FaultKind::kNoReply, cmd::kEraseAll, 1),
         UpgradeResult::kEraseNoAnswer, 0},
        {"block, recovery erased", blockFails, UpgradeResult::kBlockFailedErased, 1},
        {"block erase refused, recovery erased", fault(FaultKind::kWrongReply, cmd::kEraseBlock, 2),
         UpgradeResult::kBlockFailedErased, 1},
        {"block, recovery refused",
         both(blockFails, fault(FaultKind::kWrongReply, cmd::kEraseAll, 2)),
         UpgradeResult::kBlockFailedEraseRefused, 1},
        {"block, recovery unanswered",
         both(blockFails, fault(FaultKind::kNoReply, cmd::kEraseAll, 2)),
         UpgradeResult::kBlockFailedEraseNoAnswer, 1},
    };
    // The fixture is built once for the loop, so each case resets the faults, the device config,
    // the identity and the log by hand before Start.
    for (const Case& c : cases) {
        faults_ = {};
        config_ = {};
        config_.bootloaderVersion = 0x12;
        identity_ = {};
        identity_.VersionText = "BRONTEL SIM V6.2";
        log_.Clear();
        c.arrange();
        Start();
        EXPECT_EQ(Run(Image(false)), c.result) << c.what;
        // Only failures after programming has begun restart the device (1). Earlier failures leave
        // it as it is (0).
        EXPECT_EQ(device_->Restarts(), c.restarts) << c.what;
        // A failing run never logs more steps than a full one.
        EXPECT_LE(log_.Calls(), kUpgradeMaxSteps) << c.what;
        ExpectClosed();
    }
}

// The virtual clock, remembering every sleep asked for.
class RecordingClock : public common::Clock {
public:
    explicit RecordingClock(common::VirtualClock& clock) : clock_(clock) {}
    void Sleep(int ms) override {
        sleeps.push_back(ms);
        clock_.Sleep(ms);
    }
    int64_t NowMs() const override { return clock_.NowMs(); }
    std::vector<int> sleeps;

private:
    common::VirtualClock& clock_;
};

TEST_F(Upgrade, PlainSleepsIgnoreTheDownloadDelay) {
    // A 1000 ms delay, so paced pauses are easy to tell apart from plain 10 ms sleeps.
    settings_.DownloadDelay = common::DownloadDelay::Clamped(1000);
    Start();
    RecordingClock clock(clock_);
    SerialTransport transport(*port_, clock, settings_);
    ASSERT_EQ(UpgradeFirmware(transport, log_, Image(false), identity_), UpgradeResult::kOk);
    // One 10 ms sleep per block; every protocol pause carries the delay.
    EXPECT_EQ(std::count(clock.sleeps.begin(), clock.sleeps.end(), 10), kUpgradeBlocks);
    // Every sleep is either a plain 10 or at least the 1000 ms delay.
    EXPECT_TRUE(std::all_of(clock.sleeps.begin(), clock.sleeps.end(),
                            [](int ms) { return ms == 10 || ms >= 1000; }));

    // The second run uses the old bootloader and an image that needs the new one, so the run ends
    // in kBootloaderTooOld.
    config_.bootloaderVersion = 0x11;
    identity_.VersionText = "BRONTEL SIM V6.2";
    Start();
    RecordingClock oldClock(clock_);
    SerialTransport oldTransport(*port_, oldClock, settings_);
    ASSERT_EQ(UpgradeFirmware(oldTransport, log_, Image(true), identity_),
              UpgradeResult::kBootloaderTooOld);
    // Sleep 10, open, sleep 100, paced 40 04 (two pauses of 10 + delay), sleep 100.
    const std::vector<int> tail = {10, 100, 1010, 1010, 100};
    // There must be at least five sleeps before the last five can be compared. A paced pause is 10
    // + 1000 = 1010.
    ASSERT_GE(oldClock.sleeps.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), oldClock.sleeps.end() - tail.size()));
}

// Forwards to the simulated port but refuses its n-th open.
class RefusingPort : public SerialPort {
public:
    // Passes every call through to the inner port, except that the refuse-th Open fails.
    RefusingPort(SerialPort& inner, int refuse) : inner_(inner), refuse_(refuse) {}
    OpenResult Open(const std::string& path, const LineSettings& settings) override {
        // The pre-increment makes the first Open count as 1, matching the case numbers below.
        return ++opens_ == refuse_ ? OpenResult::kCannotOpen : inner_.Open(path, settings);
    }
    bool IsOpen() const override { return inner_.IsOpen(); }
    void Close() override { inner_.Close(); }
    bool Probe(const std::string& path) override { return inner_.Probe(path); }
    int LastOpenError() const override { return inner_.LastOpenError(); }
    int Read(uint8_t* buffer, int count) override { return inner_.Read(buffer, count); }
    void Write(const uint8_t* data, int count) override { inner_.Write(data, count); }
    void Purge() override { inner_.Purge(); }
    void Flush() override { inner_.Flush(); }

private:
    SerialPort& inner_;
    int refuse_;
    int opens_ = 0;
};

TEST_F(Upgrade, PortRefusedOnAReopen) {
    // Opens: 1 configured speed, 2 fast speed, 3 identification, 4 erase and program.
    const std::pair<int, UpgradeResult> cases[] = {{1, UpgradeResult::kPortNotAvailable},
                                                   {2, UpgradeResult::kPortNotAvailable},
                                                   {3, UpgradeResult::kNotBootloader},
                                                   {4, UpgradeResult::kReopenFailed}};
    // In all four cases the run stops before erase-all and leaves the port closed.
    for (const auto& [refuse, result] : cases) {
        Start();
        // Puts back the application version text, which an earlier case may have left changed.
        identity_.VersionText = "BRONTEL SIM V6.2";
        RefusingPort refusing(*port_, refuse);
        SerialTransport transport(refusing, clock_, settings_);
        EXPECT_EQ(UpgradeFirmware(transport, log_, Image(false), identity_), result) << refuse;
        EXPECT_EQ(device_->CommandCount(cmd::kEraseAll), 0);
        ExpectClosed();
    }
}

TEST_F(Upgrade, RecoveryErasesTheFlashAgain) {
    AddFault(FaultKind::kNoReply, cmd::kConfirmBlock, 2);  // the last block
    Start();
    // The confirm for the last block gets no reply, and recovery erases the whole flash.
    EXPECT_EQ(Run(Image(false)), UpgradeResult::kBlockFailedErased);
    // Two erase-alls: one before programming and one in recovery. Block 1 (0x1000 / 512 = 8) is
    // blank again afterwards.
    EXPECT_EQ(device_->CommandCount(cmd::kEraseAll), 2);
    EXPECT_TRUE(device_->Memory().BlockBlank(0x1000 / 512));
    // The log ends with the recovery erase line, straight after the final block line.
    EXPECT_TRUE(log_.Text().ends_with("block 117 of 117\r\n...erasing all flash."));
}

}  // namespace
}  // namespace loader
