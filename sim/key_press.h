// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// One byte the keypad types, with the line silence before it.
struct TypedByte {
    uint8_t byte = 0;
    int pauseBeforeMs = 0;
};

struct KeyPressOutput {
    bool ok = false;
    std::string error;  // why nothing can be typed (no image, no such key)
    std::vector<TypedByte> bytes;
};

// What the keypad types when key (0-23) is pressed on level (0 = Level 1, 1 = Level 2),
// played from the user definition image as the device holds it:
// - the command prefix is the image's record lead, or offset 15 when the lead is the default
//   "@" (the editor writes its prefix as the lead, the loader's conversion at offset 15);
// - bytes leave character pacing (offset 11, 2 ms units) apart; a delay command adds its
//   n x 4 ms to the pause before the next byte;
// - prefix 40h types "@", the prefix twice types the prefix; beeps and LED commands (and any
//   other command) type nothing;
// - a level block whose length byte is at most 100 and whose last byte is 0 ends with its
//   closing 0, which is not typed.
KeyPressOutput PlayKey(const std::vector<uint8_t>& userImage, int key, int level);

}  // namespace sim
