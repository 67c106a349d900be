// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

// The bytes a device receives in echo mode: a user definition image followed by the
// echo-off command 40 45 00. The image is a sequence of records (lead byte, record type 1 or
// 2, then a length-described body), so the command is recognised only where a record could
// start; a 40 45 00 inside a macro stays data. Bytes that do not look like records (an image
// opens with the global record, type 1, and continues with key records, type 2, under the
// same lead) are taken as plain data, and then the first 40 45 00 ends them.
class UserImageStream {
public:
    enum class Step { kData, kEchoOff };

    void Reset();
    Step Add(uint8_t byte);
    // The image received so far, without the echo command bytes.
    const std::vector<uint8_t>& Image() const { return image_; }

private:
    enum class State {
        kLead,
        kType,
        kEchoArg,
        kGlobalCount,
        kBody,
        kBlockLength,
        kRaw,
    };
    void StartBody(int count, State after);
    void NextAfterBody();

    std::vector<uint8_t> image_;
    State state_ = State::kLead;
    uint8_t lead_ = 0;
    uint8_t firstLead_ = 0;
    int remaining_ = 0;     // body bytes still to come
    int blocksLeft_ = 0;    // level blocks still to come in a key record
    bool inBlock_ = false;  // the body being read is a level block
};

}  // namespace sim
