// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/core/expected_output.h"

#include <cstdio>

#include "editor/model/entry_display.h"
#include "editor/model/macro_entry.h"

namespace companions {

namespace {

// Turns a key's macro into the bytes and pauses the keypad must produce, and writes them as short
// readable text. ExpectedKeyOutput walks the macro's values up to the end marker and adds up
// delays until the next byte is sent, so each delay becomes part of that byte's gap. ByteName and
// ExpectedText format the result for display.
constexpr int kDelayStepMs = 4;

}  // namespace

int DevicePacingMs(const editor::TKeypadClass& model) {
    // Halving and then doubling rounds down to an even number of milliseconds: a pacing of 7 gives
    // (7 >> 1) * 2 = 6 ms.
    return (model.CharacterPacing() >> 1) * 2;
}

ExpectedOutput ExpectedKeyOutput(const editor::TKeypadClass& model, int key, int level) {
    ExpectedOutput out;
    const int pacing = DevicePacingMs(model);
    int delay = 0;
    auto send = [&](uint8_t byte) {
        // The first byte always gets gap 0, which drops any leading delay. After each byte the
        // delay is reset, so it counts toward the next byte only. A delay after the last byte
        // stays in delay and is never used.
        out.bytes.push_back({byte, out.bytes.empty() ? 0 : pacing + delay});
        delay = 0;
    };
    for (int32_t entry : model.MacroAt(key, level).Values) {
        if (entry == editor::kEndOfMacro) {
            break;
        }
        if ((entry & editor::kDelayBit) != 0) {
            // Only the low 8 bits count, in 4 ms steps: kDelayBit + 50 adds 200 ms. Delays that
            // follow one another add up.
            delay += ((entry - editor::kDelayBit) & 0xFF) * kDelayStepMs;
        } else if (entry == editor::kEscapedAtSign) {
            send('@');
        } else if (entry >= 0 && entry <= 0xFF) {
            send(static_cast<uint8_t>(entry));
        } else {
            // Any other value, negative ones included, counts as a command that sends nothing.
            ++out.silentCommands;
        }
    }
    return out;
}

std::string ByteName(uint8_t byte) {
    if (byte >= 0x80) {
        char text[8];
        std::snprintf(text, sizeof text, "<%02X>", byte);
        return text;
    }
    std::string name = editor::EntryDisplayText(byte, false);
    if (name.size() > 2 && name[0] == '^') {
        name.resize(2);  // "^A  01h" -> "^A"
    }
    return name;
}

std::string ExpectedText(const ExpectedOutput& expected, int pacingMs) {
    std::string text;
    for (const ExpectedByte& b : expected.bytes) {
        if (!text.empty()) {
            text += "  ";
            // Only the part of the gap beyond pacing is shown, so plain pacing prints nothing.
            // With pacing 6, a gap of 206 prints "[200 ms]".
            if (b.gapMs > pacingMs) {
                text += "[" + std::to_string(b.gapMs - pacingMs) + " ms]  ";
            }
        }
        text += ByteName(b.byte);
    }
    return text;
}

}  // namespace companions
