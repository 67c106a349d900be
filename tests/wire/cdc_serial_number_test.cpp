// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/cdc_serial_number.h"

#include <gtest/gtest.h>

#include <vector>

namespace wire {
namespace {

// The serial is stored as four BCD digits in bytes 26 and 27, high pair first: 1234 gives 0x12
// then 0x34, 7 gives 0x00 then 0x07.
TEST(CdcSerialNumber, WritesTheTwoBcdBytesAndNothingElse) {
    const struct {
        int serial;
        uint8_t high, low;
    } cases[] = {{1234, 0x12, 0x34}, {7, 0x00, 0x07}, {9999, 0x99, 0x99}, {1000, 0x10, 0x00}};
    for (const auto& c : cases) {
        std::vector<uint8_t> image(220);
        for (size_t i = 0; i < image.size(); ++i) {
            // A varying fill (3, 10, 17, ...) makes a write to any byte other than 26 and 27 show
            // up in the comparison.
            image[i] = static_cast<uint8_t>(i * 7 + 3);
        }
        std::vector<uint8_t> expected = image;
        expected[26] = c.high;
        expected[27] = c.low;
        ASSERT_TRUE(SetCdcSerialNumber(image, c.serial));
        EXPECT_EQ(image, expected) << c.serial;
        EXPECT_EQ(CdcSerialNumber(image), c.serial);
    }
}

TEST(CdcSerialNumber, RefusesWhatItCannotWriteAndReadsNoFalseDigits) {
    std::vector<uint8_t> image(28, 0xAB);
    const std::vector<uint8_t> before = image;
    // 10000 and -1 do not fit in four decimal digits; a 27-byte image has no byte 27. None of
    // these writes may change the image.
    EXPECT_FALSE(SetCdcSerialNumber(image, 10000));
    EXPECT_FALSE(SetCdcSerialNumber(image, -1));
    std::vector<uint8_t> shortImage(27, 0);
    EXPECT_FALSE(SetCdcSerialNumber(shortImage, 5));
    EXPECT_EQ(image, before);
    // In 0xAB both nibbles exceed 9, so reading yields no number rather than a wrong one.
    EXPECT_EQ(CdcSerialNumber(image), std::nullopt);  // 0xAB is no pair of digits
    EXPECT_EQ(CdcSerialNumber(shortImage), std::nullopt);
}

}  // namespace
}  // namespace wire
