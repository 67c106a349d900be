// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The keypad's USB CDC serial number, the last two bytes of the global parameters record:
// four decimal digits as two BCD bytes, high pair first (1234 is 0x12, 0x34).
namespace wire {

inline constexpr int kCdcSerialHighOffset = 26;
inline constexpr int kCdcSerialLowOffset = 27;
inline constexpr int kCdcSerialMax = 9999;

// Writes serial (0 to 9999) into those two bytes and touches nothing else. False, and the
// image left as it was, for a serial out of range or an image shorter than the global record.
bool SetCdcSerialNumber(std::span<uint8_t> image, int serial);

// The serial the two bytes hold; nothing when the image is too short or a digit is not one.
std::optional<int> CdcSerialNumber(std::span<const uint8_t> image);

}  // namespace wire
