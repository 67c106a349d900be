// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/user_image_stream.h"

#include "wire/device_commands.h"

namespace sim {

namespace {

constexpr uint8_t kGlobalRecord = 1;
constexpr uint8_t kKeyRecord = 2;
// Key record header: the four bytes after the type, read as one body before the level blocks.
constexpr int kKeyHeaderRest = 4;  // key number, two flags bytes, key number
constexpr int kLevelBlocks = 2;
// Plain data can grow without end if a loader never switches echo off; keep a bound.
constexpr size_t kMaxImage = 1 << 16;

}  // namespace

// Must be called before each new image. The record-start check in Add relies on image_ holding
// only this image's bytes.
void UserImageStream::Reset() {
    image_.clear();
    state_ = State::kLead;
    remaining_ = 0;
    blocksLeft_ = 0;
    inBlock_ = false;
}

// A count of zero skips the body and goes straight to after.
void UserImageStream::StartBody(int count, State after) {
    remaining_ = count;
    state_ = count > 0 ? State::kBody : after;
}

// For a key record: header body, then block length and body twice, then a new lead. blocksLeft_
// counts 2, 1, 0 as each level block ends. A global record has no blocks, so it returns to kLead.
void UserImageStream::NextAfterBody() {
    if (inBlock_) {
        --blocksLeft_;
    }
    if (blocksLeft_ > 0) {
        inBlock_ = true;
        state_ = State::kBlockLength;
    } else {
        inBlock_ = false;
        state_ = State::kLead;
    }
}

UserImageStream::Step UserImageStream::Add(uint8_t byte) {
    // Past the bound, bytes are still parsed but no longer kept.
    if (image_.size() < kMaxImage) {
        image_.push_back(byte);
    }
    switch (state_) {
        case State::kLead:
            lead_ = byte;
            state_ = State::kType;
            break;
        case State::kType:
            // An image opens with the global record; every later record is a key record
            // with the same lead.
            if (lead_ == loader::cmd::kPrefix && byte == loader::cmd::kEcho) {
                state_ = State::kEchoArg;
            } else if (image_.size() == 2 && byte == kGlobalRecord) {
                firstLead_ = lead_;
                state_ = State::kGlobalCount;
            } else if (image_.size() > 2 && byte == kKeyRecord && lead_ == firstLead_) {
                blocksLeft_ = kLevelBlocks;
                inBlock_ = false;
                StartBody(kKeyHeaderRest, State::kBlockLength);
            } else {
                state_ = State::kRaw;
            }
            break;
        case State::kEchoArg:
            if (byte == loader::cmd::kEchoOff || byte == loader::cmd::kEchoOn) {
                // Drops the prefix, echo and argument bytes. Echo-on is removed and parsing goes
                // on; only echo-off ends the image.
                image_.resize(image_.size() >= 3 ? image_.size() - 3 : 0);
                state_ = State::kLead;
                return byte == loader::cmd::kEchoOff ? Step::kEchoOff : Step::kData;
            }
            state_ = State::kRaw;
            break;
        case State::kGlobalCount:
            inBlock_ = false;
            blocksLeft_ = 0;
            // The count byte is the body's length; zero returns straight to a lead.
            StartBody(byte, State::kLead);
            break;
        case State::kBlockLength:
            inBlock_ = true;
            remaining_ = byte;
            // An empty level block ends at once.
            if (byte == 0) {
                NextAfterBody();
            } else {
                state_ = State::kBody;
            }
            break;
        case State::kBody:
            if (--remaining_ == 0) {
                NextAfterBody();
            }
            break;
        case State::kRaw: {
            // Once raw, the stream never returns to record parsing. It matches the last three kept
            // bytes against 40 45 00 on every byte.
            size_t n = image_.size();
            if (n >= 3 && image_[n - 3] == loader::cmd::kPrefix &&
                image_[n - 2] == loader::cmd::kEcho && image_[n - 1] == loader::cmd::kEchoOff) {
                image_.resize(n - 3);
                return Step::kEchoOff;
            }
            break;
        }
    }
    return Step::kData;
}

}  // namespace sim
