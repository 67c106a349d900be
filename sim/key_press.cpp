// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/key_press.h"

#include "wire/user_image_layout.h"

namespace sim {

namespace {

// The lead that means the prefix is not the lead itself but the byte at kPrefixOffset.
constexpr uint8_t kDefaultPrefix = 0x40;
constexpr size_t kPacingOffset = 11;
constexpr size_t kPrefixOffset = 15;
// A delay command's argument n adds n × kDelayStepMs, so n = 25 holds the next typed byte back 100
// ms more.
constexpr int kDelayStepMs = 4;
// The pacing byte at kPacingOffset counts in these units: a value of 5 puts 10 ms between typed
// bytes.
constexpr int kPacingUnitMs = 2;

constexpr uint8_t kCodeDelay = 0x01;
constexpr uint8_t kCodeBeep = 0x02;
constexpr uint8_t kCodeAtSign = 0x40;

// Walks the macro once, typing plain bytes and acting on prefix sequences; pause collects delay
// time until the next typed byte takes it, so a delay with nothing typed after it is dropped.
std::vector<TypedByte> Play(const uint8_t* macro, size_t count, uint8_t prefix, int pacingMs) {
    std::vector<TypedByte> typed;
    int pause = 0;
    auto type = [&](uint8_t byte) {
        // The first typed byte waits only for the collected delays; each later one also waits
        // pacingMs. With 10 ms pacing and a 100 ms delay before the third byte, that byte waits
        // 110 ms.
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
            // A delay or beep cut off before its argument ends the macro, and nothing more is
            // typed.
            if (i + 1 >= count) {
                break;
            }
            const uint8_t n = macro[++i];
            // Only a delay changes timing; a beep's argument is read past and never typed.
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
    // An image shorter than the global record, or whose second byte is not the global record type,
    // has nothing to play from.
    if (image.size() < wire::kGlobalRecordSize || image[1] != wire::kGlobalRecordType) {
        out.error = "the user area holds no definition";
        return out;
    }
    const uint8_t lead = image[0];
    // For example, lead 23h makes 23h the prefix, while lead 40h takes the prefix from offset 15.
    const uint8_t prefix = lead != kDefaultPrefix ? lead : image[kPrefixOffset];
    const int pacingMs = image[kPacingOffset] * kPacingUnitMs;

    // The keypad plays a key whose record it reaches; what lies behind it does not matter.
    for (const wire::KeyRecord& record : wire::WalkUserImage(image).layout.keys) {
        if (record.key == key) {
            const std::vector<uint8_t>& macro =
                level == 0 ? record.level1.macro : record.level2.macro;
            out.bytes = Play(macro.data(), macro.size(), prefix, pacingMs);
            out.ok = true;
            return out;
        }
    }
    // key is zero-based, so the message names it as the user counts it, 1-24.
    out.error = "the definition holds no key " + std::to_string(key + 1);
    return out;
}

}  // namespace sim
