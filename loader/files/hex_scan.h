// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace loader {

// White space as the formatted-input functions skip it.
bool IsScanSpace(char c);

struct HexScan {
    bool ok = false;     // at least one digit was read
    uint32_t value = 0;  // the number, negated in unsigned arithmetic after a '-'
    size_t end = 0;      // index just after the last character taken
};

// Scans a number the way the formatted-input conversion "%x" does, within text only: leading
// white space, an optional sign and an optional "0x" prefix, then hexadecimal digits of either
// case up to the first other character. width limits the characters after the white space.
HexScan ScanHex(std::string_view text, size_t width = SIZE_MAX);

}  // namespace loader
