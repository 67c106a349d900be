// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/scanner_transfer.h"

#include <gtest/gtest.h>

#include "sim_link_fixture.h"
#include "wire/device_commands.h"

namespace loader {
namespace {

using sim::FaultKind;
using testing::Contains;
using testing::Wire;

// Every byte of the block is filled with i*11+1, truncated to a byte, so a shifted or reordered
// read-back shows up. `length` says how many of those bytes are sent.
ScannerBlock Block(int length) {
    ScannerBlock block;
    for (int i = 0; i < kScannerBlockSize; ++i) {
        block.data[i] = static_cast<uint8_t>(i * 11 + 1);
    }
    block.length = length;
    return block;
}

class Scanner : public testing::SimLink {};

TEST_F(Scanner, SendsVerifiesAndBurns) {
    Start();
    const ScannerBlock block = Block(300);
    EXPECT_EQ(TransferScannerConfig(*transport_, log_, block), ScannerResult::kOk);

    // The length follows 0x40 0x19 as two bytes, high byte first: 0x01 0x2C is 300.
    std::vector<uint8_t> expected =
        Wire()({0x40, 0x45, 0x00})({0x40, 0x10})("@CRx scanner data:")({0x40, 0x19, 0x01, 0x2C});
    // The 300 payload bytes come straight after the length. After them come three more commands,
    // the last being 0x40 0x04.
    expected.insert(expected.end(), block.data.begin(), block.data.begin() + 300);
    Wire tail;
    tail({0x40, 0x18})({0x40, 0x1A})({0x40, 0x04});
    expected.insert(expected.end(), tail.Bytes().begin(), tail.Bytes().end());
    EXPECT_EQ(Written(), expected);
    // The device holds exactly the bytes sent, not the whole block.
    EXPECT_EQ(device_->Memory().Scanner(),
              std::vector<uint8_t>(block.data.begin(), block.data.begin() + 300));
    EXPECT_EQ(log_.Text(),
              "\r\n...Send data to Brontel\r\n...Verify sent data\r\n...Burn scanner settings");
    // Only the final 0x40 0x04 restarts the device, once.
    EXPECT_EQ(device_->Restarts(), 1);
    ExpectClosed();
}

TEST_F(Scanner, LengthNeverExceedsTheReadBackBuffer) {
    // Lengths above the limit are cut to 513, sent as 0x02 0x01.
    for (int length : {513, 600}) {
        Start();
        EXPECT_EQ(TransferScannerConfig(*transport_, log_, Block(length)), ScannerResult::kOk)
            << length;
        EXPECT_TRUE(Contains(Written(), Wire()({0x40, 0x19, 0x02, 0x01}))) << length;
        EXPECT_EQ(device_->Memory().Scanner().size(), 513u) << length;
    }
}

TEST_F(Scanner, Failures) {
    struct Case {
        FaultKind kind;
        uint8_t code;
        int value;
        ScannerResult result;
    };
    const Case cases[] = {
        {FaultKind::kWrongReply, cmd::kScannerData, -1, ScannerResult::kDataRefused},
        {FaultKind::kNoReply, cmd::kScannerData, -1, ScannerResult::kDataNoAnswer},
        {FaultKind::kShortReply, cmd::kScannerRead, 299, ScannerResult::kShortReadBack},
        {FaultKind::kWrongReply, cmd::kScannerRead, -1, ScannerResult::kReadBackDiffers},
        {FaultKind::kWrongReply, cmd::kScannerBurn, -1, ScannerResult::kBurnRefused},
        {FaultKind::kNoReply, cmd::kScannerBurn, -1, ScannerResult::kBurnNoAnswer},
    };
    for (const Case& c : cases) {
        // faults_ is cleared first so each case runs with a single fault. Occurrence 1 hits the
        // first time that command is seen.
        faults_ = {};
        AddFault(c.kind, c.code, 1, c.value);
        Start();
        EXPECT_EQ(TransferScannerConfig(*transport_, log_, Block(300)), c.result);
        // After any failure the burn/restart command is never written and the device never
        // restarts, yet the port still ends closed.
        EXPECT_EQ(device_->Restarts(), 0) << ErrorNumber(c.result);
        EXPECT_FALSE(Contains(Written(), Wire()({0x40, 0x04}))) << ErrorNumber(c.result);
        ExpectClosed();
    }
}

}  // namespace
}  // namespace loader
