// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A whole user definition image of length bytes, as a download takes it without a question:
// the global record (operating mode byte 18 = mode), then 24 key records whose macros make up
// the length, or 20 records where 24 cannot (188 to 219 bytes, and 221). A length no whole
// image has (below 188 bytes, or 189) gives bytes without the layout. Lengths up to 5020.
inline std::vector<uint8_t> WholeUserImage(int length, uint8_t mode = 0) {
    std::vector<uint8_t> bytes;
    auto pattern = [&bytes] { return static_cast<uint8_t>(bytes.size() * 7 + 1); };
    const int keys = length - 220 >= 0 && length - 220 != 1   ? 24
                     : length - 188 >= 0 && length - 188 != 1 ? 20
                                                              : 0;
    if (keys == 0) {
        while (static_cast<int>(bytes.size()) < length) {
            bytes.push_back(pattern());
        }
        if (length > 18) {
            bytes[18] = mode;
        }
        return bytes;
    }
    bytes = {64, 1, 25};
    while (bytes.size() < 28) {
        bytes.push_back(pattern());
    }
    bytes[18] = mode;
    int extra = length - (28 + 8 * keys);  // bytes of macros and their closing zeros
    for (int key = 0; key < keys; ++key) {
        // A level of n bytes takes n + 1 bytes more than an empty one (n below 100), or n.
        int adds[2] = {0, 0};
        for (int& add : adds) {
            add = extra > 100 ? (extra - 100 == 1 ? 99 : 100) : extra;
            extra -= add;
        }
        const auto k = static_cast<uint8_t>(key);
        bytes.insert(bytes.end(), {64, 2, k, uint8_t(adds[1] > 0), uint8_t(adds[0] > 0), k});
        for (int add : adds) {
            const int n = add == 100 ? 100 : std::max(add - 1, 0);
            bytes.push_back(static_cast<uint8_t>(n == 0 ? 0 : n < 100 ? n + 1 : n));
            for (int i = 0; i < n; ++i) {
                bytes.push_back(static_cast<uint8_t>(0x41 + i % 26));
            }
            if (n > 0 && n < 100) {
                bytes.push_back(0);
            }
        }
    }
    return bytes;
}

// The download file text of bytes: '"', two upper-case hex digits, '"', CR, LF a byte.
inline std::string HexFileText(const std::vector<uint8_t>& bytes) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        text += '"';
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        text += "\"\r\n";
    }
    return text;
}

}  // namespace testsupport
