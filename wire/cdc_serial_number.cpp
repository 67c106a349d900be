// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/cdc_serial_number.h"

#include "wire/user_image_layout.h"

namespace wire {

namespace {

// Packs a value from 0 to 99 as two decimal nibbles: 47 gives 4 x 16 + 7 = 0x47.
uint8_t Bcd(int twoDigits) {
    return static_cast<uint8_t>((twoDigits / 10) * 16 + twoDigits % 10);
}

std::optional<int> FromBcd(uint8_t value) {
    // A nibble above 9 is not a decimal digit, so a byte such as 0x3A gives nothing.
    if ((value >> 4) > 9 || (value & 15) > 9) {
        return std::nullopt;
    }
    return (value >> 4) * 10 + (value & 15);
}

}  // namespace

bool SetCdcSerialNumber(std::span<uint8_t> image, int serial) {
    if (serial < 0 || serial > kCdcSerialMax || image.size() < kGlobalRecordSize) {
        return false;
    }
    // The range check keeps both halves within 0 to 99: 1234 gives 0x12 high and 0x34 low.
    image[kCdcSerialHighOffset] = Bcd(serial / 100);
    image[kCdcSerialLowOffset] = Bcd(serial % 100);
    return true;
}

std::optional<int> CdcSerialNumber(std::span<const uint8_t> image) {
    if (image.size() < kGlobalRecordSize) {
        return std::nullopt;
    }
    const std::optional<int> high = FromBcd(image[kCdcSerialHighOffset]);
    const std::optional<int> low = FromBcd(image[kCdcSerialLowOffset]);
    if (!high || !low) {
        return std::nullopt;
    }
    return *high * 100 + *low;
}

}  // namespace wire
