// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/key_press.h"

#include <optional>

namespace sim {

namespace {

constexpr size_t kGlobalRecordSize = 28;
constexpr uint8_t kDefaultPrefix = 0x40;
constexpr uint8_t kGlobalRecordType = 1;
constexpr uint8_t kKeyRecordType = 2;
constexpr size_t kPacingOffset = 11;
constexpr size_t kPrefixOffset = 15;
constexpr size_t kKeyRecordHeader = 6;
constexpr int kLongestTerminatedBlock = 100;
constexpr int kDelayStepMs = 4;
constexpr int kPacingUnitMs = 2;

constexpr uint8_t kCodeDelay = 0x01;
constexpr uint8_t kCodeBeep = 0x02;
constexpr uint8_t kCodeAtSign = 0x40;

struct Block {
    size_t start = 0;  // first macro byte
    size_t count = 0;  // macro bytes
    size_t end = 0;    // just behind the block
};

// The level block at offset, or nothing when it runs past the image.
std::optional<Block> ReadBlock(const std::vector<uint8_t>& image, size_t offset) {
    if (offset >= image.size()) {
        return std::nullopt;
    }
    const size_t length = image[offset];
    Block block{offset + 1, length, offset + 1 + length};
    if (block.end > image.size()) {
        return std::nullopt;
    }
    if (length > 0 && length <= kLongestTerminatedBlock && image[block.end - 1] == 0) {
        --block.count;  // the closing 0
    }
    return block;
}

std::vector<TypedByte> Play(const uint8_t* macro, size_t count, uint8_t prefix, int pacingMs) {
    std::vector<TypedByte> typed;
    int pause = 0;
    auto type = [&](uint8_t byte) {
        typed.push_back({byte, typed.empty() ? pause : pause + pacingMs});
        pause = 0;
    };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = macro[i];
        if (b != prefix) {
            type(b);
            continue;
        }
        if (i + 1 >= count) {
            type(b);  // a prefix at the very end is a plain byte
            break;
        }
        const uint8_t code = macro[++i];
        if (code == kCodeDelay || code == kCodeBeep) {
            if (i + 1 >= count) {
                break;
            }
            const uint8_t n = macro[++i];
            if (code == kCodeDelay) {
                pause += n * kDelayStepMs;
            }
        } else if (code == kCodeAtSign) {
            type('@');
        } else if (code == prefix) {
            type(prefix);
        }
        // LED and other commands type nothing.
    }
    return typed;
}

}  // namespace

KeyPressOutput PlayKey(const std::vector<uint8_t>& image, int key, int level) {
    KeyPressOutput out;
    if (image.size() < kGlobalRecordSize || image[1] != kGlobalRecordType) {
        out.error = "the user area holds no definition";
        return out;
    }
    const uint8_t lead = image[0];
    const uint8_t prefix = lead != kDefaultPrefix ? lead : image[kPrefixOffset];
    const int pacingMs = image[kPacingOffset] * kPacingUnitMs;

    size_t offset = kGlobalRecordSize;
    while (offset + kKeyRecordHeader <= image.size()) {
        if (image[offset] != lead || image[offset + 1] != kKeyRecordType) {
            break;
        }
        auto level1 = ReadBlock(image, offset + kKeyRecordHeader);
        auto level2 = level1 ? ReadBlock(image, level1->end) : std::nullopt;
        if (!level2) {
            break;
        }
        if (image[offset + 2] == key) {
            const Block& block = level == 0 ? *level1 : *level2;
            out.bytes = Play(image.data() + block.start, block.count, prefix, pacingMs);
            out.ok = true;
            return out;
        }
        offset = level2->end;
    }
    out.error = "the definition holds no key " + std::to_string(key + 1);
    return out;
}

}  // namespace sim
