// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX serial layer and the protocol against brontel-sim over a real pseudo-terminal,
// in real time. Kept few and short.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/clock.h"
#include "common/progress_log.h"
#include "loader/files/images.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/serial_port_posix.h"
#include "loader/link/serial_transport.h"
#include "loader/link/transfer_estimate.h"
#include "loader/link/user_image_download.h"
#include "sim/device_memory.h"
#include "tests/support/common_fakes/string_progress_log.h"
#include "tests/support/sim/sim_program.h"

namespace sim::test {
namespace {

namespace fs = std::filesystem;

class PtyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        settings_.SetComPort(1);
        settings_.BaudRate = 9600;
    }

    // Starts the simulator with these options and points COM1 at its slave.
    void Start(std::vector<std::string> args, bool control = false) {
        testsupport::SimOptions options;
        options.Args(std::move(args));
        if (control) {
            options.WithControl();
        }
        sim_ = std::make_unique<testsupport::SimProgram>(folder_.Path(), options);
        ASSERT_TRUE(sim_->Ready()) << sim_->Errors();
        ASSERT_FALSE(sim_->SlavePath().empty());
        settings_.SetPortPath(1, sim_->SlavePath());
    }
    DeviceMemory StoppedMemory() {
        EXPECT_EQ(sim_->Stop(), 0);
        DeviceMemory memory;
        std::string error;
        EXPECT_TRUE(memory.Load(sim_->StatePath(), error)) << error;
        return memory;
    }

    testsupport::TempFolder folder_;
    loader::PortSettings settings_;
    common::SystemClock clock_;
    loader::PosixSerialPort port_;
    loader::SerialTransport transport_{port_, clock_, settings_};
    testsupport::StringProgressLog log_;
    std::unique_ptr<testsupport::SimProgram> sim_;
};

TEST_F(PtyEndToEnd, IdentificationArrivesIntact) {
    Start({"--letter", "V", "--firmware", "61", "--version-text", "PTY TEST 16CHARS", "--info-text",
           "info over a pty", "--hardware-word", "ABCD", "--bootloader-state", "N", "--suffix-text",
           "SUFFIX-8"});
    loader::DeviceIdentity identity;
    loader::IdentifySerialDevice(transport_, false, identity);
    EXPECT_TRUE(identity.PortOpened);
    EXPECT_EQ(identity.ConnectionLetter, 'V');
    EXPECT_EQ(identity.VersionText, "PTY TEST 16CHARS");
    EXPECT_EQ(identity.InfoText, "info over a pty");
    EXPECT_EQ(identity.FirmwareVersion, 0x61);
    EXPECT_EQ(identity.HardwareWord, 0xABCD);
    EXPECT_EQ(identity.BootloaderState, 'N');
    EXPECT_EQ(identity.StatusFlags, 0x14);
    EXPECT_EQ(identity.SuffixText, "SUFFIX-8");
    EXPECT_FALSE(transport_.IsOpen());
}

TEST_F(PtyEndToEnd, UserImageDownloadArrivesIntact) {
    Start({});
    // A global record and two key records; key 1's macro ends in "@E" (40 45 00 on the wire).
    std::vector<uint8_t> image = {0x40, 1, 25};
    image.resize(28, 0);
    for (uint8_t k = 0; k < 2; ++k) {
        const uint8_t key[] = {0x40, 2, k, 0, 1, k, 4, 'x', 0x40, 0x45, 0, 0};
        image.insert(image.end(), std::begin(key), std::end(key));
    }
    EXPECT_EQ(
        loader::DownloadUserImage(transport_, log_, image.data(), static_cast<int>(image.size())),
        loader::UserDownloadResult::kOk);
    EXPECT_EQ(log_.Calls(), static_cast<int>(image.size()));
    EXPECT_EQ(StoppedMemory().User(), image);
}

// Whoever looks at the state file while the device runs (the demo's user) sees what
// arrived, without stopping the device first.
TEST_F(PtyEndToEnd, TheStateFileFollowsTheMemoriesWhileTheDeviceRuns) {
    Start({});
    std::vector<uint8_t> image = {0x40, 1, 25};
    image.resize(28, 0);
    const uint8_t key[] = {0x40, 2, 0, 0, 1, 0, 2, 'k', 0, 0};
    image.insert(image.end(), std::begin(key), std::end(key));
    ASSERT_EQ(
        loader::DownloadUserImage(transport_, log_, image.data(), static_cast<int>(image.size())),
        loader::UserDownloadResult::kOk);
    DeviceMemory saved;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        std::string error;
        if (saved.Load(sim_->StatePath(), error) && saved.User() == image) {
            break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the state file never held it";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(StoppedMemory().User(), image);
}

// The system clock, keeping count of how much later than asked its sleeps end.
class LatenessClock : public common::Clock {
public:
    void Sleep(int ms) override {
        const auto start = std::chrono::steady_clock::now();
        clock_.Sleep(ms);
        const auto slept = std::chrono::steady_clock::now() - start;
        lateUs_ += std::chrono::duration_cast<std::chrono::microseconds>(slept).count() - ms * 1000;
    }
    int64_t NowMs() const override { return clock_.NowMs(); }
    int64_t LateMs() const { return lateUs_ / 1000; }

private:
    common::SystemClock clock_;
    int64_t lateUs_ = 0;
};

// The estimate against the clock on the wall. How late the machine wakes a sleeping thread
// is its load's business, not the protocol's: that lateness is taken out before comparing.
TEST_F(PtyEndToEnd, UserImageTakesTheExpectedTime) {
    Start({});
    std::vector<uint8_t> image = {0x40, 1, 25};
    image.resize(28, 0);
    for (uint8_t k = 0; k < 6; ++k) {
        const uint8_t key[] = {0x40, 2, k, 0, 1, k, 4, 'a', 'b', 'c', 'd', 0};
        image.insert(image.end(), std::begin(key), std::end(key));
    }
    const int length = static_cast<int>(image.size());
    LatenessClock clock;
    loader::SerialTransport transport(port_, clock, settings_);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(loader::DownloadUserImage(transport, log_, image.data(), length),
              loader::UserDownloadResult::kOk);
    const int64_t took = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    const int64_t expected = loader::ExpectedUserImageMs(length, settings_);
    // A busy machine only makes the transfer slower (late wake-ups, late echoes), so only the
    // lower side is checked here: a transfer much quicker than the estimate would not keep the
    // pauses the device needs. The estimate itself is checked exactly on the virtual clock.
    EXPECT_GE(double(took), 0.95 * expected)
        << "estimate " << expected << " ms, took " << took << " ms of which " << clock.LateMs()
        << " ms were late wake-ups";
}

// Waits until the path exists (or no longer does).
bool AwaitPath(const fs::path& path, bool present) {
    for (int i = 0; i < 200; ++i) {
        if (fs::exists(path) == present) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(PtyEndToEnd, UnpluggedAndPluggedInAgainByCommandAndBySignal) {
    Start({}, true);
    const fs::path link = sim_->Tty();
    ASSERT_TRUE(AwaitPath(link, true));
    settings_.SetPortPath(1, link.string());
    auto identified = [&] {
        loader::DeviceIdentity identity;
        loader::IdentifySerialDevice(transport_, false, identity);
        return identity.ConnectionLetter != 0;
    };
    auto command = [&](const char* line) { std::ofstream(sim_->Control()) << line << "\n"; };
    ASSERT_TRUE(identified());

    // Gone while the loader has the line open: the line drops and the link vanishes.
    ASSERT_EQ(transport_.OpenPort(9600), loader::SerialTransport::OpenResult::kOpened);
    command("unplug");
    EXPECT_TRUE(AwaitPath(link, false));
    uint8_t byte = 0;
    EXPECT_EQ(transport_.ReadBlock(&byte, 1), 0);
    transport_.ClosePort();
    EXPECT_FALSE(transport_.ProbePort(1));

    command("plug");
    EXPECT_TRUE(AwaitPath(link, true));
    EXPECT_TRUE(identified());

    sim_->Signal(SIGUSR1);
    EXPECT_TRUE(AwaitPath(link, false));
    EXPECT_FALSE(identified());
    sim_->Signal(SIGUSR2);
    EXPECT_TRUE(AwaitPath(link, true));
    EXPECT_TRUE(identified());

    EXPECT_EQ(sim_->Stop(), 0);
    EXPECT_FALSE(fs::exists(sim_->Control()));
}

TEST_F(PtyEndToEnd, APortHeldByAnotherProgramProbesFalseAndNoExclusiveModeStays) {
    Start({});
    const std::string path = sim_->SlavePath();
    EXPECT_TRUE(port_.Probe(path));
    int holder = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(port_.Probe(path));
    EXPECT_EQ(transport_.OpenPort(9600), loader::SerialTransport::OpenResult::kCannotOpen);
    close(holder);
    EXPECT_TRUE(port_.Probe(path));

    // A pseudo-terminal keeps exclusive mode after the last close; only root could open it
    // again, which would hide the fault here. The loader must leave it cleared.
    auto exclusive = [&path] {
        int fd = open(path.c_str(), O_RDWR | O_NOCTTY);  // root passes exclusive mode
        int value = -1;
        if (fd >= 0) {
            ioctl(fd, TIOCGEXCL, &value);
            close(fd);
        }
        return value;
    };
    ASSERT_EQ(transport_.OpenPort(9600), loader::SerialTransport::OpenResult::kOpened);
    if (geteuid() == 0) {
        EXPECT_EQ(exclusive(), 1);
    }
    transport_.ClosePort();
    EXPECT_EQ(exclusive(), 0);
}

TEST_F(PtyEndToEnd, ADeviceHangingUpMidTransferFailsPromptly) {
    Start({"--hang-up", "echo@5"});
    const std::vector<uint8_t> image(40, 0x20);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        loader::DownloadUserImage(transport_, log_, image.data(), static_cast<int>(image.size())),
        loader::UserDownloadResult::kNoEcho);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(log_.Text().find("NV WRITE FAILURE"), std::string::npos);
    EXPECT_EQ(log_.Calls(), 5);  // four echoed bytes, then the failure line
    // The header (about 0.35 s), the discarding read (0.64 s), four bytes and one quick
    // reply make about 1.1 s; the bound leaves room for a loaded machine, not for a hang.
    EXPECT_LT(elapsed, std::chrono::seconds(3));
    EXPECT_FALSE(transport_.IsOpen());
    EXPECT_EQ(sim_->Wait(), 0);  // the simulator ended by hanging up
}

TEST_F(PtyEndToEnd, UpgradeSwitchesSpeedAndReopensOverThePty) {
    Start({});
    loader::UpgradeImage upgrade;
    upgrade.flash.fill(0xFF);
    for (int i = 0; i < 512; ++i) {
        upgrade.flash[0x1000 + i] = static_cast<uint8_t>(i * 3);
    }
    loader::DeviceIdentity identity;
    identity.VersionText = "BRONTEL SIM V6.2";
    EXPECT_EQ(loader::UpgradeFirmware(transport_, log_, upgrade, identity),
              loader::UpgradeResult::kOk);
    EXPECT_EQ(identity.VersionText, "Bootloader v1.20");
    EXPECT_FALSE(transport_.IsOpen());
    const DeviceMemory memory = StoppedMemory();
    EXPECT_TRUE(std::equal(upgrade.flash.begin() + 0x1000, upgrade.flash.begin() + 0x1200,
                           memory.Flash().begin() + 0x1000));
}

}  // namespace
}  // namespace sim::test
