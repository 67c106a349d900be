// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace loader::test {

// One Intel HEX record line with CR LF; checksumDelta spoils the checksum on purpose.
inline std::string HexRecord(int address, const std::vector<uint8_t>& data, int type = 0,
                             int checksumDelta = 0) {
    // Count, address high byte, address low byte, then type; only the low 8 bits of the count and
    // 16 of the address are kept.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                  static_cast<uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) {
        sum += b;
    }
    // The checksum is the two's complement of the byte sum plus checksumDelta: for 0x1000 and
    // {0x42}, 01 10 00 00 42 sums to 0x53, giving 0xAD.
    bytes.push_back(static_cast<uint8_t>(0u - sum + static_cast<unsigned>(checksumDelta)));
    std::string line = ":";
    char pair[3];
    for (uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        line += pair;
    }
    return line + "\r\n";
}

// Zero count, address 0 and type 1 sum to 1, so the checksum is 0xFF.
inline const std::string kEndRecord = ":00000001FF\r\n";

}  // namespace loader::test
