// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

#include "loader/files/images.h"

namespace loader {

// A firmware image as the device runs it (not bit-permuted), read from an Intel HEX file, with
// the addresses the file gives.
struct FirmwareImage {
    std::array<uint8_t, kFlashImageSize> data{};
    std::bitset<kFlashImageSize> present;
};

// Reads an Intel HEX firmware file. Every record is checked (digits, length, checksum); data
// must lie from 0x1000 to 0xF9FF; extended-address records (02, 04) are accepted only with a
// zero base, start-address records (03, 05) are ignored, and an end record is required. On
// failure returns false with a one-line reason in error.
bool ParseFirmwareHex(const std::string& text, FirmwareImage& image, std::string& error);

}  // namespace loader
