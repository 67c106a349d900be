// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/device_protocol.h"

#include <gtest/gtest.h>

#include "loader/link/firmware_upgrade.h"
#include "loader/link/rom_download.h"
#include "loader/link/scanner_transfer.h"
#include "loader/link/user_image_download.h"
#include "sim_link_fixture.h"
#include "tests/support/link_fakes/scripted_serial_port.h"
#include "wire/device_commands.h"

namespace loader {
namespace {

using sim::FaultKind;
using testing::Contains;
using testing::EndsWith;
using testing::Wire;

class Identify : public testing::SimLink {};

TEST_F(Identify, AsksEverythingAndFillsTheIdentity) {
    config_.letter = 'U';
    config_.versionText = "KEYPAD V6.20";
    config_.infoText = "Info text";
    config_.suffixText = "ABCDEFGH";
    config_.firmwareVersion = 0x62;
    config_.hardwareWord = 0x1234;
    config_.bootloaderState = 'Y';
    Start();
    // A stale value set before the call must be replaced by the device's answer.
    identity_.InfoText = "stale";

    // false selects the ordinary 9600 baud opening; FastOpensAt115200 passes true.
    IdentifySerialDevice(*transport_, false, identity_);

    EXPECT_TRUE(identity_.PortOpened);
    EXPECT_EQ(identity_.ConnectionLetter, 'U');  // upper case: user area blank
    EXPECT_EQ(identity_.VersionText, "KEYPAD V6.20");
    EXPECT_EQ(identity_.InfoText, "Info text");
    EXPECT_EQ(identity_.FirmwareVersion, 0x62);
    EXPECT_EQ(identity_.HardwareWord, 0x1234);
    EXPECT_EQ(identity_.BootloaderState, 'Y');
    EXPECT_EQ(identity_.StatusFlags, kStatusUserBlank | kStatusRomBlank);
    EXPECT_EQ(identity_.SuffixText, "ABCDEFGH");
    // Nine two-byte and two three-byte commands, each starting with 0x40, in this order; the
    // fields checked above come from their replies.
    EXPECT_EQ(Written(), Wire()({0x40, 0x45, 0x00})({0x40, 0x05})({0x40, 0x06})({0x40, 0x07})(
                             {0x40, 0x08})({0x40, 0x09})({0x40, 0x0C})({0x40, 0x0D})({0x40, 0x03})(
                             {0x40, 0x42, 0x20})({0x40, 0x43})
                             .Bytes());
    // Paced: one write per byte.
    EXPECT_EQ(port_->Writes().size(), Written().size());
    // The port is opened once, at 9600, and closed again at the end.
    EXPECT_EQ(OpenBauds(), std::vector<int>{9600});
    ExpectClosed();
}

TEST_F(Identify, FastOpensAt115200) {
    config_.baudRate = 115200;
    Start();
    IdentifySerialDevice(*transport_, true, identity_);
    EXPECT_EQ(OpenBauds(), std::vector<int>{115200});
    EXPECT_NE(identity_.ConnectionLetter, 0);
}

TEST_F(Identify, BCommandFromFirmware40On) {
    // Firmware 0x3F ends with 0x03 then 0x43; from 0x40 on, the three-byte 0x42 command comes
    // between them.
    const std::pair<int, std::vector<uint8_t>> cases[] = {
        {0x3F, Wire()({0x40, 0x03})({0x40, 0x43})},
        {0x40, Wire()({0x40, 0x03})({0x40, 0x42, 0x20})({0x40, 0x43})},
    };
    for (const auto& [fw, tail] : cases) {
        config_.firmwareVersion = static_cast<uint8_t>(fw);
        Start();
        IdentifySerialDevice(*transport_, false, identity_);
        EXPECT_TRUE(EndsWith(Written(), tail)) << fw;
    }
}

TEST_F(Identify, NoAnswerToConnectionQueryMeansNoDevice) {
    // With the connection query unanswered, identification stops after the second command and the
    // letter stays 0, even though the port did open.
    AddFault(FaultKind::kNoReply, cmd::kConnection, 0);
    Start();
    IdentifySerialDevice(*transport_, false, identity_);
    EXPECT_TRUE(identity_.PortOpened);
    EXPECT_EQ(identity_.ConnectionLetter, 0);
    EXPECT_EQ(Written(), Wire()({0x40, 0x45, 0x00})({0x40, 0x05}).Bytes());
    ExpectClosed();
}

TEST_F(Identify, IncompleteRepliesKeepResetValues) {
    config_.infoText = "0123456789";
    // Replies cut short for four queries leave those fields at their reset values; the info text
    // and firmware version, answered in full, are still filled in.
    AddFault(FaultKind::kShortReply, cmd::kVersionText, 1, 15);
    AddFault(FaultKind::kShortReply, cmd::kHardwareWord, 1, 1);
    AddFault(FaultKind::kShortReply, cmd::kStatusFlags, 1, 5);
    AddFault(FaultKind::kShortReply, cmd::kSuffixText, 1, 7);
    Start();
    IdentifySerialDevice(*transport_, false, identity_);
    EXPECT_NE(identity_.ConnectionLetter, 0);
    EXPECT_EQ(identity_.VersionText, "");
    EXPECT_EQ(identity_.InfoText, "0123456789");
    EXPECT_EQ(identity_.HardwareWord, 0);
    EXPECT_EQ(identity_.StatusFlags, 0);
    EXPECT_EQ(identity_.SuffixText, "");
    EXPECT_EQ(identity_.FirmwareVersion, config_.firmwareVersion);
}

// Against a device that answers only what the script says.
class IdentifyScripted : public ::testing::Test {
protected:
    // Members are built in declaration order, so clock_ and settings_ exist before port_ and
    // transport_ are given them.
    IdentifyScripted() : port_(clock_), transport_(port_, clock_, settings_) {
        settings_.SetComPort(1);
    }
    void Answer(uint8_t command, const std::string& reply) {
        // The hook sees the written bytes, one per write under pacing. It replies only when the
        // previous byte was the prefix: 'R' for the connection command, or the given reply for the
        // chosen command. last lives in a shared_ptr, so the previous byte survives between calls
        // and across copies of the lambda.
        port_.onWrite = [this, command, reply,
                         last = std::make_shared<uint8_t>(0)](const std::vector<uint8_t>& bytes) {
            for (uint8_t b : bytes) {
                if (*last == cmd::kPrefix && b == cmd::kConnection) {
                    port_.incoming.push_back('R');
                } else if (*last == cmd::kPrefix && b == command) {
                    port_.incoming.insert(port_.incoming.end(), reply.begin(), reply.end());
                }
                *last = b;
            }
        };
    }
    common::VirtualClock clock_;
    PortSettings settings_;
    testsupport::ScriptedSerialPort port_;
    SerialTransport transport_;
    DeviceIdentity identity_;
};

TEST_F(IdentifyScripted, OnlyTheConnectionLetterAnswered) {
    // Command 0 matches nothing that is asked, so only the connection query gets a reply.
    Answer(0, "");
    IdentifySerialDevice(transport_, false, identity_);
    EXPECT_EQ(identity_.ConnectionLetter, 'R');
    // A default identity with just the two fields this run sets shows that the texts keep their
    // reset values.
    DeviceIdentity reset;
    reset.PortOpened = true;
    reset.ConnectionLetter = 'R';
    EXPECT_EQ(identity_.VersionText, reset.VersionText);
    EXPECT_EQ(identity_.InfoText, reset.InfoText);
    EXPECT_EQ(identity_.FirmwareVersion, 0);
    EXPECT_EQ(identity_.HardwareWord, 0);
    EXPECT_EQ(identity_.BootloaderState, 0);
    EXPECT_EQ(identity_.StatusFlags, 0);
    EXPECT_EQ(identity_.SuffixText, "");
    // No firmware version: no B command.
    EXPECT_TRUE(EndsWith(port_.Written(), Wire()({0x40, 0x03})({0x40, 0x43})));
    EXPECT_FALSE(port_.IsOpen());
}

TEST_F(IdentifyScripted, StatusFlagsReadAsHexNumber) {
    // Replies are read as hex: leading blanks are skipped, lower case is accepted and reading
    // stops at the first non-hex character, so a reply that starts with one gives 0.
    const std::pair<std::string, int> cases[] = {{"00001C", 0x1C}, {"  001c", 0x1C},
                                                 {"1C ZZZ", 0x1C}, {"G00004", 0},
                                                 {"------", 0},    {"FFFFFF", 0xFFFFFF}};
    for (const auto& [reply, flags] : cases) {
        // Each case installs a new hook and runs a whole identification on the same port.
        Answer(cmd::kStatusFlags, reply);
        IdentifySerialDevice(transport_, false, identity_);
        EXPECT_EQ(identity_.StatusFlags, flags) << reply;
    }
}

TEST_F(IdentifyScripted, TextsEndAtTheirFirstZeroByte) {
    // The explicit length keeps the zero byte and what follows it inside the 16-byte reply.
    Answer(cmd::kVersionText, std::string("SHORT\0garbage123", 16));
    IdentifySerialDevice(transport_, false, identity_);
    EXPECT_EQ(identity_.VersionText, "SHORT");
}

class Erase : public testing::SimLink {};

TEST_F(Erase, RomBlocksFollowTheFirmware) {
    for (int fw : {0x5F, 0x60}) {
        // Below firmware 0x60 the two ROM blocks are 0x33 and 0x34; otherwise they are 0x71 and
        // 0x72.
        const int first = fw < 0x60 ? 0x33 : 0x71;
        Start();
        EXPECT_EQ(EraseRomSerial(*transport_, static_cast<uint8_t>(fw)), EraseResult::kOk);
        // Status texts go out as "@C" strings between the commands, the run ends with the reboot
        // command, and the device counts one restart.
        EXPECT_EQ(Written(),
                  Wire()({0x40, 0x45, 0x00})({0x40, 0x10})("@CErasing ROM 1of2")(
                      {0x40, 0x13, first})("@CErasing ROM 2of2")({0x40, 0x13, first + 1})(
                      "@CErase ROM done!")("@CRebooting...")({0x40, 0x04})
                      .Bytes())
            << fw;
        EXPECT_EQ(device_->Restarts(), 1);
        ExpectClosed();
    }
}

TEST_F(Erase, RomRefusalEndsWithFailureTextAndRestart) {
    // A wrong reply to the first block erase ends the job before the second block.
    AddFault(FaultKind::kWrongReply, cmd::kEraseBlock, 1);
    Start();
    EXPECT_EQ(EraseRomSerial(*transport_, 0x62), EraseResult::kRefused);
    EXPECT_EQ(device_->CommandCount(cmd::kEraseBlock), 1);
    EXPECT_TRUE(EndsWith(Written(), Wire()("@CErase ROM fail!")({0x40, 0x42, 0xFF})(
                                        "@CRebooting...")({0x40, 0x04})));
    EXPECT_EQ(device_->LastB(), 0xFF);
    EXPECT_EQ(device_->Restarts(), 1);
    ExpectClosed();
}

TEST_F(Erase, RomNoAnswerLeavesDeviceRunning) {
    for (int occurrence : {1, 2}) {
        // faults_ is cleared so that only this pass's fault applies.
        faults_ = {};
        AddFault(FaultKind::kNoReply, cmd::kEraseBlock, occurrence);
        Start();
        // Whether the first or the second block goes unanswered, no reboot command is sent and the
        // device is not restarted.
        EXPECT_EQ(EraseRomSerial(*transport_, 0x62), EraseResult::kNoAnswer) << occurrence;
        EXPECT_EQ(device_->Restarts(), 0);
        EXPECT_FALSE(Contains(Written(), Wire()({0x40, 0x04})));
        ExpectClosed();
    }
}

TEST_F(Erase, UserOutcomes) {
    struct Case {
        FaultKind kind;
        bool faulty;
        EraseResult result;
        std::vector<uint8_t> tail;
        int restarts;
    };
    // Without a fault, and with a late reply, the erase succeeds and reboots. A wrong reply brings
    // the failure text, 0x42 with 0xFF and a reboot. No reply ends the written bytes at the erase
    // command, with no restart.
    const Case cases[] = {
        {FaultKind::kNoReply, false, EraseResult::kOk,
         Wire()({0x40, 0x16, 0x01})("@CErase USER done!")("@CRebooting...")({0x40, 0x04}), 1},
        // A reply held back by a busy machine still counts.
        {FaultKind::kLateReply, true, EraseResult::kOk,
         Wire()({0x40, 0x16, 0x01})("@CErase USER done!")("@CRebooting...")({0x40, 0x04}), 1},
        {FaultKind::kWrongReply, true, EraseResult::kRefused,
         Wire()("@CErase USER fail!")({0x40, 0x42, 0xFF})("@CRebooting...")({0x40, 0x04}), 1},
        {FaultKind::kNoReply, true, EraseResult::kNoAnswer,
         Wire()({0x40, 0x45, 0x00})({0x40, 0x10})("@CErasing USER... ")({0x40, 0x16, 0x01}), 0},
    };
    for (const Case& c : cases) {
        faults_ = {};
        // The first case adds no fault, so it is the plain successful run.
        if (c.faulty) {
            AddFault(c.kind, cmd::kEraseUser, 1, -1, 1200);
        }
        Start();
        EXPECT_EQ(EraseUserSerial(*transport_), c.result);
        EXPECT_TRUE(EndsWith(Written(), c.tail)) << ErrorNumber(c.result);
        EXPECT_EQ(device_->Restarts(), c.restarts) << ErrorNumber(c.result);
        ExpectClosed();
    }
}

TEST_F(Erase, UserPausesAddTheDownloadDelay) {
    settings_.DownloadDelay = common::DownloadDelay::Clamped(7);
    Start();
    ASSERT_EQ(EraseUserSerial(*transport_), EraseResult::kOk);
    // 200 after the status text, 200 after the erase, 1000 after "done", 200 after restart,
    // each with the delay; the rest is line time and the reply wait.
    EXPECT_GE(clock_.NowMs(), 1600 + 4 * 7);
    EXPECT_LT(clock_.NowMs(), 1600 + 4 * 7 + 100);
}

class Unavailable : public testing::SimLink {};

TEST_F(Unavailable, EveryOperationReportsMinusOneAndSendsNothing) {
    // Default-constructed images are enough because nothing may be sent.
    const RomImage rom;
    const UpgradeImage upgrade;
    const ScannerBlock scanner;
    const uint8_t image[4] = {1, 2, 3, 4};
    for (bool busy : {true, false}) {
        Start();
        // One pass with the port busy and one with a path that is not a character device; both
        // must be refused.
        port_->SetBusy(busy);
        port_->SetNotCharDevice(!busy);
        EXPECT_EQ(EraseRomSerial(*transport_, 0x62), EraseResult::kPortNotAvailable);
        EXPECT_EQ(EraseUserSerial(*transport_), EraseResult::kPortNotAvailable);
        EXPECT_EQ(DownloadRom(*transport_, log_, rom, 0x62), RomDownloadResult::kPortNotAvailable);
        EXPECT_EQ(DownloadUserImage(*transport_, log_, image, 4),
                  UserDownloadResult::kPortNotAvailable);
        EXPECT_EQ(TransferScannerConfig(*transport_, log_, scanner),
                  ScannerResult::kPortNotAvailable);
        EXPECT_EQ(UpgradeFirmware(*transport_, log_, upgrade, identity_),
                  UpgradeResult::kPortNotAvailable);
        // A letter set beforehand must be cleared by the failed identification.
        identity_.ConnectionLetter = 'R';
        IdentifySerialDevice(*transport_, false, identity_);
        EXPECT_FALSE(identity_.PortOpened);
        EXPECT_EQ(identity_.ConnectionLetter, 0);
        // Neither pass may write a byte, cause a port event or call the log.
        EXPECT_TRUE(Written().empty());
        EXPECT_TRUE(port_->Events().empty());
        EXPECT_EQ(log_.Calls(), 0);
    }
}

}  // namespace
}  // namespace loader
