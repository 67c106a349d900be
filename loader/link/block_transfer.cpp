// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/block_transfer.h"

#include <algorithm>
#include <array>

#include "wire/device_commands.h"

namespace loader {

namespace {

// Given to ProtocolPause after each read-back request and before the chunk is read.
constexpr int kReadBackPause = 20;

// Sends a three-byte block command and judges the one-byte acknowledgement.
BlockResult BlockCommand(SerialTransport& transport, uint8_t command, uint8_t block,
                         BlockResult refused, BlockResult noAnswer) {
    // The device acknowledges by echoing the command byte. Any other byte returns the caller's
    // refused result, and no byte at all returns its no-answer result.
    transport.WriteRaw({cmd::kPrefix, command, block});
    uint8_t reply = 0;
    if (!transport.ReadReplyByte(reply)) {
        return noAnswer;
    }
    return reply == command ? BlockResult::kOk : refused;
}

// One attempt at reading back chunk i of the block buffer: two reads at most, since the
// device may deliver the 64 bytes in more than one piece.
bool ReadBackChunk(SerialTransport& transport, int i, const uint8_t* expected) {
    transport.WriteRaw({cmd::kPrefix, cmd::kReadBack, static_cast<uint8_t>(i)});
    transport.ProtocolPause(kReadBackPause);
    std::array<uint8_t, cmd::kReadBackChunk> buffer{};
    // A second read collects the rest when the first comes back short. A chunk that is still short
    // after it fails this attempt, whatever its content.
    int got = transport.ReadBlock(buffer.data(), cmd::kReadBackChunk);
    if (got < cmd::kReadBackChunk) {
        got += transport.ReadBlock(buffer.data() + got, cmd::kReadBackChunk - got);
    }
    return got == cmd::kReadBackChunk && std::equal(buffer.begin(), buffer.end(), expected);
}

// Only whole chunks are compared, since count / kReadBackChunk rounds down. Each chunk gets up to
// kReadBackAttempts tries, and the first chunk that fails all of them ends the check.
bool ReadBack(SerialTransport& transport, const uint8_t* data, int count) {
    for (int i = 0; i < count / cmd::kReadBackChunk; ++i) {
        bool ok = false;
        for (int attempt = 0; attempt < kReadBackAttempts && !ok; ++attempt) {
            ok = ReadBackChunk(transport, i, data + i * cmd::kReadBackChunk);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

BlockResult WriteFlashBlock(SerialTransport& transport, common::ProgressLog& log, int address,
                            const uint8_t* data, int count) {
    const auto block = static_cast<uint8_t>(address / cmd::kBlockSize);

    // The five LogProgress calls mark the five steps. Each failure returns before the next mark,
    // so the number of marks logged shows how far the block got.
    log.LogProgress("");
    if (BlockResult r = BlockCommand(transport, cmd::kEraseBlock, block, BlockResult::kEraseRefused,
                                     BlockResult::kEraseNoAnswer);
        r != BlockResult::kOk) {
        return r;
    }

    log.LogProgress("");
    // The length goes as two bytes, high then low. The high byte comes from count masked with
    // kMaxBlockCount, and the low byte comes from count itself.
    const int announced = count & cmd::kMaxBlockCount;
    transport.WriteRaw({cmd::kPrefix, cmd::kLoadBuffer, static_cast<uint8_t>(announced >> 8),
                        static_cast<uint8_t>(count & 0xFF)});
    for (int i = 0; i < count; ++i) {
        transport.WriteRaw(data + i, 1);
    }
    // The load is acknowledged only once, after every data byte has been sent.
    uint8_t reply = 0;
    if (!transport.ReadReplyByte(reply)) {
        return BlockResult::kLoadNoAnswer;
    }
    if (reply != cmd::kLoadBuffer) {
        return BlockResult::kLoadRefused;
    }

    log.LogProgress("");
    // The buffer is checked before the program command, so a read-back mismatch returns before the
    // block is programmed.
    if (!ReadBack(transport, data, count)) {
        return BlockResult::kReadBackFailed;
    }

    log.LogProgress("");
    if (BlockResult r = BlockCommand(transport, cmd::kProgramBlock, block,
                                     BlockResult::kProgramRefused, BlockResult::kProgramNoAnswer);
        r != BlockResult::kOk) {
        return r;
    }

    log.LogProgress("");
    // The confirm result is the block's result: kOk only when all five steps were acknowledged.
    return BlockCommand(transport, cmd::kConfirmBlock, block, BlockResult::kConfirmRefused,
                        BlockResult::kConfirmNoAnswer);
}

}  // namespace loader
