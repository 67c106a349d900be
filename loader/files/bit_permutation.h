// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace loader {

// The bit permutation P of firmware upgrade files. Upgrade files carry the firmware with the
// bits of every byte shuffled; P(b) gives back the byte the device runs, and the image
// checksum and the version byte at 0x3FFF are taken over P(b). The packing tool stores
// P^-1(plain byte), so both sides use this one table.
//
// Bit k of P(b) is bit kUpgradeBitSource[k] of b.
inline constexpr std::array<int, 8> kUpgradeBitSource = {5, 2, 7, 0, 3, 6, 1, 4};

// P: file byte -> firmware byte.
constexpr uint8_t PermuteUpgradeByte(uint8_t b) {
    unsigned out = 0;
    for (int k = 0; k < 8; ++k) {
        out |= ((b >> kUpgradeBitSource[k]) & 1u) << k;
    }
    return static_cast<uint8_t>(out);
}

// P^-1: firmware byte -> file byte.
constexpr uint8_t UnpermuteUpgradeByte(uint8_t b) {
    unsigned out = 0;
    for (int k = 0; k < 8; ++k) {
        out |= ((b >> k) & 1u) << kUpgradeBitSource[k];
    }
    return static_cast<uint8_t>(out);
}

}  // namespace loader
