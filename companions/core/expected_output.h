// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/keypad_model.h"

namespace companions {

// One byte a key must send, and the time expected since the byte before it.
struct ExpectedByte {
    uint8_t byte = 0;
    int gapMs = 0;  // character pacing plus the macro's delays; 0 for the first byte
};

struct ExpectedOutput {
    std::vector<ExpectedByte> bytes;
    // Beeps, LED and other commands: the keypad carries them out but sends nothing.
    int silentCommands = 0;
};

// The pause the keypad leaves between two bytes: the definition's character pacing as the
// image holds it (in 2 ms units, so an odd value loses 1 ms).
int DevicePacingMs(const editor::TKeypadClass& model);

// What key (0-23) must send on level (0 = Level 1, 1 = Level 2) of the definition:
// characters and control codes exactly, the escaped at-sign as "@", delays as the gap before
// the next byte. A delay before the first byte or after the last cannot be seen and is left
// out.
ExpectedOutput ExpectedKeyOutput(const editor::TKeypadClass& model, int key, int level);

// Short readable names: "A", "CR", "Space", "^A", "<E9>".
std::string ByteName(uint8_t byte);
// The expected bytes with their delays: "A  [200 ms]  @  CR".
std::string ExpectedText(const ExpectedOutput& expected, int pacingMs);

}  // namespace companions
