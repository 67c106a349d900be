// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace loader {

// Values from a file are combined in 64 bits, which no two ints can overflow; the low byte is
// the one the 32-bit arithmetic of the format gives, wrap included.
constexpr uint8_t LowByte(int64_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace loader
