// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "loader/link/block_transfer.h"
#include "loader/link/rom_download.h"
#include "sim_link_fixture.h"
#include "wire/device_commands.h"

namespace loader {
namespace {

using sim::FaultKind;
using testing::Contains;
using testing::EndsWith;
using testing::Wire;

// Fills the buffer as i*7 + seed, so different seeds and sizes give distinct data.
std::vector<uint8_t> Pattern(int count, int seed) {
    std::vector<uint8_t> data(count);
    for (int i = 0; i < count; ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + seed);
    }
    return data;
}

class FlashBlock : public testing::SimLink {
protected:
    // Opens at 9600 around each block write and closes afterwards, so the block code runs on a
    // port that is already open.
    BlockResult Write(int address, const std::vector<uint8_t>& data) {
        EXPECT_EQ(transport_->OpenPort(9600), SerialTransport::OpenResult::kOpened);
        BlockResult result =
            WriteFlashBlock(*transport_, log_, address, data.data(), static_cast<int>(data.size()));
        transport_->ClosePort();
        return result;
    }
};

TEST_F(FlashBlock, CountBytesAndReadBackChunks) {
    struct Case {
        int count;
        int hi, lo;
        int chunks;
    };
    // The count is sent big-endian (512 = 02 00). Read-back uses whole 64-byte chunks: 100 gives 1
    // chunk and 63 gives none.
    const Case cases[] = {{512, 0x02, 0x00, 8},
                          {128, 0x00, 0x80, 2},
                          {64, 0x00, 0x40, 1},
                          {100, 0x00, 0x64, 1},
                          {63, 0x00, 0x3F, 0}};
    for (const Case& c : cases) {
        Start();
        log_.Clear();
        const auto data = Pattern(c.count, c.count);
        EXPECT_EQ(Write(0xE400, data), BlockResult::kOk) << c.count;
        // 0xE400 / 512 = 114 = 0x72, the block byte after 40 13. It is followed by 40 12 and the
        // byte count.
        EXPECT_TRUE(Contains(Written(), Wire()({0x40, 0x13, 0x72})({0x40, 0x12, c.hi, c.lo})))
            << c.count;
        EXPECT_EQ(device_->CommandCount(cmd::kReadBack), c.chunks) << c.count;
        // The final two commands carry the same block byte, 0x72.
        EXPECT_TRUE(EndsWith(Written(), Wire()({0x40, 0x14, 0x72})({0x40, 0x15, 0x72})));
        EXPECT_TRUE(
            std::equal(data.begin(), data.end(), device_->Memory().Flash().begin() + 0xE400))
            << c.count;
        // Five progress steps per block, none of which adds log text.
        EXPECT_EQ(log_.Calls(), 5);
        EXPECT_EQ(log_.Text(), "");
    }
}

TEST_F(FlashBlock, DataBytesGoOutOneWriteEachWithoutPauses) {
    Start();
    const auto data = Pattern(64, 1);
    ASSERT_EQ(Write(0x1000, data), BlockResult::kOk);
    const auto& writes = port_->Writes();
    // The load header for 64 bytes, 40 12 00 40. The data writes follow it.
    auto header = std::find_if(writes.begin(), writes.end(), [](const auto& w) {
        return w.bytes == std::vector<uint8_t>{0x40, 0x12, 0x00, 0x40};
    });
    ASSERT_NE(header, writes.end());
    // Each data byte is its own write, stamped with the header's time, so nothing sleeps between
    // them.
    for (int i = 1; i <= 64; ++i) {
        EXPECT_EQ((header + i)->bytes, std::vector<uint8_t>{data[i - 1]});
        EXPECT_EQ((header + i)->timeMs, header->timeMs);
    }
}

TEST_F(FlashBlock, ReadBackRetriesAChunkUpToThreeTimes) {
    struct Case {
        std::vector<int> badAttempts;  // occurrences of the read-back command answered wrong
        BlockResult result;
        int readBacks;
    };
    const Case cases[] = {
        {{1, 2}, BlockResult::kOk, 3 + 1},  // chunk 0 good on its third attempt, then chunk 1
        {{1, 2, 3}, BlockResult::kReadBackFailed, 3},  // chunk 0 never good: chunk 1 not tried
        {{2, 3, 4}, BlockResult::kReadBackFailed, 4},  // chunk 1 bad three times
    };
    for (const Case& c : cases) {
        faults_ = {};
        for (int n : c.badAttempts) {
            AddFault(FaultKind::kWrongReply, cmd::kReadBack, n);
        }
        Start();
        log_.Clear();
        EXPECT_EQ(Write(0x1000, Pattern(128, 3)), c.result);
        EXPECT_EQ(device_->CommandCount(cmd::kReadBack), c.readBacks);
        // The program command is sent only after every chunk has read back correctly.
        EXPECT_EQ(device_->CommandCount(cmd::kProgramBlock), c.result == BlockResult::kOk ? 1 : 0);
        // A failed read-back ends the block after step 3.
        EXPECT_EQ(log_.Calls(), c.result == BlockResult::kOk ? 5 : 3);
    }
}

TEST_F(FlashBlock, ReadBackInTwoPiecesCountsAsOneChunk) {
    // 40 bytes, then a pause longer than the 100 ms between bytes: the first read ends early.
    AddFault(FaultKind::kSplitReply, cmd::kReadBack, 1, 40, 150);
    AddFault(FaultKind::kShortReply, cmd::kReadBack, 2, 40);  // the rest never comes
    AddFault(FaultKind::kShortReply, cmd::kReadBack, 3, 63);
    Start();
    EXPECT_EQ(Write(0x1000, Pattern(128, 5)), BlockResult::kOk);
    // Chunk 0 in one attempt; chunk 1 short twice, then good.
    EXPECT_EQ(device_->CommandCount(cmd::kReadBack), 1 + 3);
}

// steps is the number of log calls before the failure: erase 1, load 2, read-back 3, program 4,
// confirm 5.
TEST_F(FlashBlock, StepFailures) {
    struct Case {
        FaultKind kind;
        uint8_t code;
        BlockResult result;
        int steps;
    };
    const Case cases[] = {
        {FaultKind::kWrongReply, cmd::kEraseBlock, BlockResult::kEraseRefused, 1},
        {FaultKind::kNoReply, cmd::kEraseBlock, BlockResult::kEraseNoAnswer, 1},
        {FaultKind::kWrongReply, cmd::kLoadBuffer, BlockResult::kLoadRefused, 2},
        {FaultKind::kNoReply, cmd::kLoadBuffer, BlockResult::kLoadNoAnswer, 2},
        {FaultKind::kWrongReply, cmd::kProgramBlock, BlockResult::kProgramRefused, 4},
        {FaultKind::kNoReply, cmd::kProgramBlock, BlockResult::kProgramNoAnswer, 4},
        {FaultKind::kWrongReply, cmd::kConfirmBlock, BlockResult::kConfirmRefused, 5},
        {FaultKind::kNoReply, cmd::kConfirmBlock, BlockResult::kConfirmNoAnswer, 5},
    };
    for (const Case& c : cases) {
        faults_ = {};
        AddFault(c.kind, c.code, 1);
        Start();
        log_.Clear();
        EXPECT_EQ(Write(0x1000, Pattern(64, 0)), c.result);
        EXPECT_EQ(log_.Calls(), c.steps) << ErrorNumber(c.result);
    }
}

// Each section gets its own seed, so a section landing at the wrong base would not match.
RomImage MakeRom() {
    RomImage rom;
    auto fill = [](auto& section, int seed) {
        for (size_t i = 0; i < section.size(); ++i) {
            section[i] = static_cast<uint8_t>(i * 13 + seed);
        }
    };
    fill(rom.advanced, 1);
    fill(rom.nv, 2);
    fill(rom.keyAttributes, 3);
    fill(rom.keyData, 4);
    fill(rom.screens, 5);
    return rom;
}

class RomDownload : public testing::SimLink {};

TEST_F(RomDownload, SectionsLandAtTheFirmwaresAddresses) {
    const RomImage rom = MakeRom();
    struct Case {
        int fw;
        int advanced, nv, attributes, keyData, screens;
    };
    // The section bases depend on the firmware byte: 0x5F uses the low layout and 0x60 the high
    // one.
    const Case cases[] = {{0x5F, 0x6600, 0x6800, 0x6A00, 0x6C00, 0x7C00},
                          {0x60, 0xE200, 0xE400, 0xE600, 0xE800, 0xF800}};
    for (const Case& c : cases) {
        Start();
        log_.Clear();
        ASSERT_EQ(DownloadRom(*transport_, log_, rom, static_cast<uint8_t>(c.fw)),
                  RomDownloadResult::kOk)
            << c.fw;
        const auto& flash = device_->Memory().Flash();
        auto at = [&](int address, const auto& section) {
            return std::equal(section.begin(), section.end(), flash.begin() + address);
        };
        EXPECT_TRUE(at(c.advanced, rom.advanced)) << c.fw;
        EXPECT_TRUE(at(c.nv, rom.nv)) << c.fw;
        EXPECT_TRUE(at(c.attributes, rom.keyAttributes)) << c.fw;
        EXPECT_TRUE(at(c.keyData, rom.keyData)) << c.fw;  // eight consecutive blocks
        EXPECT_TRUE(at(c.screens, rom.screens)) << c.fw;
        // The NV base divided by 512 is the block byte sent, for example 0xE400 / 512 = 0x72.
        EXPECT_TRUE(Contains(Written(), Wire()({0x40, 0x13, c.nv / 512})));

        EXPECT_EQ(log_.Calls(), kRomDownloadSteps);
        // The simulator counts the 0xFF section marks as stray bytes: eleven in total.
        EXPECT_EQ(device_->StrayBytes(), 11);  // the section marks
        EXPECT_EQ(device_->Restarts(), 1);
        ExpectClosed();
    }
}

TEST_F(RomDownload, WireFrameAndLog) {
    Start();
    ASSERT_EQ(DownloadRom(*transport_, log_, MakeRom(), 0x62), RomDownloadResult::kOk);
    // For firmware 0x62 the advanced section is at 0xE200. 0xE200 / 512 = 0x71, so the first block
    // command carries 71.
    const std::vector<uint8_t> head = Wire()({0x40, 0x45, 0x00})({0x40, 0x10})(
        "@CReceiving data: ")("@CROM:")("             ")({0x40, 0x50, 0x05})({0x40, 0x13, 0x71});
    EXPECT_TRUE(std::equal(head.begin(), head.end(), Written().begin()));
    // The last block is the screens at 0xF800 (0x7C), followed by the reboot text and 40 04.
    EXPECT_TRUE(EndsWith(Written(), Wire()({0x40, 0x15, 0x7C})("@CRebooting...")({0x40, 0x04})));
    // Marks: after NV, after the attributes, before each key data block, after the last.
    EXPECT_TRUE(Contains(Written(), Wire()({0x40, 0x15, 0x72})({0xFF})({0x40, 0x13, 0x73})));
    EXPECT_TRUE(
        Contains(Written(), Wire()({0x40, 0x15, 0x73})({0xFF})({0xFF})({0x40, 0x13, 0x74})));
    EXPECT_TRUE(Contains(Written(), Wire()({0x40, 0x15, 0x74})({0xFF})({0x40, 0x13, 0x75})));
    EXPECT_TRUE(Contains(Written(), Wire()({0x40, 0x15, 0x7B})({0xFF})({0x40, 0x13, 0x7C})));

    std::string expected =
        "\r\n...Advanced properties\r\n...ROM NV properties\r\n...ROM key attributes";
    for (int k = 1; k <= 8; ++k) {
        expected += "\r\n...ROM key data, block " + std::to_string(k) + " of 8";
    }
    expected += "\r\n...ROM screen data";
    EXPECT_EQ(log_.Text(), expected);
}

TEST_F(RomDownload, ErrorCarriesTheSectionBase) {
    struct Case {
        FaultKind kind;
        uint8_t code;
        std::vector<int> occurrences;
        int result;
    };
    // The thousands give the 1-based block in download order (advanced 1, NV 2, attributes 3, key
    // data 4 to 11, screens 12). The remainder is that block's own error number.
    const Case cases[] = {
        {FaultKind::kNoReply, cmd::kEraseBlock, {1}, 1002},
        {FaultKind::kNoReply, cmd::kLoadBuffer, {2}, 2004},
        {FaultKind::kWrongReply, cmd::kConfirmBlock, {3}, 3009},
        // Read-backs: advanced 2, NV 1, attributes 8, key blocks 1 and 2 8 each: the 28th
        // is the first chunk of key data block 3.
        {FaultKind::kWrongReply, cmd::kReadBack, {28, 29, 30}, 6005},
        {FaultKind::kWrongReply, cmd::kProgramBlock, {11}, 11007},
        {FaultKind::kNoReply, cmd::kConfirmBlock, {12}, 12010},
    };
    for (const Case& c : cases) {
        faults_ = {};
        for (int n : c.occurrences) {
            AddFault(c.kind, c.code, n);
        }
        Start();
        EXPECT_EQ(ErrorNumber(DownloadRom(*transport_, log_, MakeRom(), 0x62)), c.result);
        // A failed download leaves the device without a restart.
        EXPECT_EQ(device_->Restarts(), 0) << c.result;
        ExpectClosed();
    }
}

}  // namespace
}  // namespace loader
