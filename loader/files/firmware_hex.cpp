// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/firmware_hex.h"

#include <cstdio>
#include <vector>

#include "common/text_util.h"
#include "loader/files/hex_scan.h"
#include "loader/files/upgrade_file_reader.h"

namespace loader {

namespace {

// The bytes of a record line after its ':'; false when the digits are not pairs of hex digits.
bool RecordBytes(const std::string& digits, std::vector<uint8_t>& bytes) {
    // An odd count of digits cannot form whole bytes, so the record is refused at once.
    if (digits.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
        int high = common::HexDigitValue(digits[i]);
        int low = common::HexDigitValue(digits[i + 1]);
        // A negative value marks a character that is no hex digit.
        if (high < 0 || low < 0) {
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return true;
}

std::string Hex4(int value) {
    char text[8];
    // 4096 gives "0x1000"; the buffer holds the six characters plus the terminator.
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace

bool ParseFirmwareHex(const std::string& text, FirmwareImage& image, std::string& error) {
    // The image is cleared on each call, and on failure it keeps the records stored before the bad
    // line.
    image = FirmwareImage{};
    size_t start = 0;
    // lineNumber advances for blank lines too, so error messages give the line's place in the
    // text.
    for (int lineNumber = 1; start < text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = common::Trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty()) {
            continue;
        }
        auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        };
        std::vector<uint8_t> bytes;
        // A record is the count, two address bytes, the type, count data bytes and a checksum;
        // ":00000001FF" is 5 bytes with a count of 0.
        if (line[0] != ':' || !RecordBytes(line.substr(1), bytes) || bytes.size() < 5 ||
            bytes.size() != 5u + bytes[0]) {
            return fail("not an Intel HEX record");
        }
        uint8_t sum = 0;
        for (uint8_t b : bytes) {
            sum += b;
        }
        // The uint8_t sum wraps, so all bytes, checksum included, must add up to a multiple of
        // 256.
        if (sum != 0) {
            return fail("record checksum wrong");
        }
        const int count = bytes[0];
        const int address = bytes[1] * 256 + bytes[2];
        switch (bytes[3]) {
            case 0x00:
                // With the limits the message names, 16 bytes at 0xF9F0 end at 0xF9FF and pass,
                // while 17 would reach 0xFA00 and fail; an empty record passes wherever it points.
                if (count > 0 && (address < kUpgradeLowestAddress ||
                                  address + count - 1 > kUpgradeHighestAddress)) {
                    return fail("data at " + Hex4(address) + " lies outside 0x1000 to 0xF9FF");
                }
                for (int i = 0; i < count; ++i) {
                    image.data[address + i] = bytes[4 + i];
                    // A later record at the same address overwrites the data, and present marks
                    // which addresses the file gave.
                    image.present.set(address + i);
                }
                break;
            case 0x01:
                // The end record finishes the parse; any lines after it are never read.
                return true;
            case 0x02:
            case 0x04:
                if (count != 2 || bytes[4] != 0 || bytes[5] != 0) {
                    return fail("data above 0xFFFF (extended address)");
                }
                break;
            case 0x03:
            case 0x05:
                break;
            default:
                return fail("unsupported record type " + std::to_string(bytes[3]));
        }
    }
    // Reached only when the text runs out without a type 01 record.
    error = "no end record";
    return false;
}

}  // namespace loader
