// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/hex_scan.h"

#include "common/text_util.h"

namespace loader {

bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

HexScan ScanHex(std::string_view text, size_t width) {
    HexScan scan;
    size_t i = 0;
    while (i < text.size() && IsScanSpace(text[i])) {
        ++i;
    }
    // The width counts from the first character after the white space and is clamped to the text.
    // The subtraction is compared first, so the default SIZE_MAX cannot overflow i + width.
    size_t limit = text.size() - i < width ? text.size() : i + width;
    bool negative = false;
    if (i < limit && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // A leading "0" counts as a digit even when an "x" follows without digits after it.
    if (i < limit && text[i] == '0') {
        scan.ok = true;
        ++i;
        if (i < limit && (text[i] == 'x' || text[i] == 'X')) {
            ++i;
        }
    }
    for (; i < limit && common::HexDigitValue(text[i]) >= 0; ++i) {
        // Too many digits wrap the value modulo 2^32 instead of failing.
        scan.value = scan.value * 16 + static_cast<uint32_t>(common::HexDigitValue(text[i]));
        scan.ok = true;
    }
    if (negative) {
        // Negating in unsigned arithmetic means "-1" gives 0xFFFFFFFF.
        scan.value = 0u - scan.value;
    }
    // When no digit is found, end still lies past any sign or "0x" that was consumed.
    scan.end = i;
    return scan;
}

}  // namespace loader
