// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/scanner_file_reader.h"

#include "loader/files/file_bytes.h"
#include "loader/files/hex_scan.h"

namespace loader {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads numbers as the pattern " %d" does, storing each one's low byte, until the text holds
// no further number or max numbers were read. Returns how many were read.
int ReadNumbers(const std::string& text, uint8_t* out, int max) {
    // Reading stops at the first text that is not a number, including a sign with no digit after
    // it.
    size_t pos = 0;
    int count = 0;
    while (count < max) {
        while (pos < text.size() && IsScanSpace(text[pos])) {
            ++pos;
        }
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negative = text[pos] == '-';
            ++pos;
        }
        if (pos >= text.size() || !IsDigit(text[pos])) {
            break;
        }
        unsigned low = 0;  // only the low byte is kept, so overflow cannot matter
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            // Only the low byte is accumulated. For example, "300" stores 44, and "-1" stores 255.
            low = (low * 10 + static_cast<unsigned>(text[pos] - '0')) & 0xFF;
        }
        out[count++] = static_cast<uint8_t>(negative ? 0u - low : low);
    }
    return count;
}

// Codes 0 to 6 have names. Any other code gives nullptr, so no terminator line is logged.
const char* Terminator(uint8_t code) {
    static constexpr const char* kNames[] = {"None", "LF", "CR", "CRLF", "Tab", "Space", "Esc"};
    return code < 7 ? kNames[code] : nullptr;
}

const char* ReadingMode(uint8_t code) {
    static constexpr const char* kNames[] = {"Flash",      "Trigger",  "Toggle",    "Test",
                                             "Continuous", "Auto Off", "Auto Sense"};
    // Codes 1 to 7 have names; 0 and anything above 7 give nullptr.
    return code >= 1 && code <= 7 ? kNames[code - 1] : nullptr;
}

}  // namespace

ScannerReadResult ReadScannerFile(const std::string& path, ScannerBlock& scanner,
                                  common::ProgressLog& log) {
    std::string text;
    switch (ReadFileBytes(path, text)) {
        case FileBytesStatus::kOk:
            break;
        case FileBytesStatus::kMissing:
            log.LogProgress("\r\nNo such file!");
            return ScannerReadResult::kMissing;
        case FileBytesStatus::kCannotOpen:
        case FileBytesStatus::kReadError:
            log.LogProgress("\r\nCannot open file!");
            return ScannerReadResult::kCannotOpen;
    }
    ScannerBlock block;
    // Bytes that no number or checksum fills stay 0xFF.
    block.data.fill(0xFF);
    if (ReadNumbers(text, block.data.data(), kScannerNumbers) < kScannerNumbers) {
        log.LogProgress("\r\nFile too short!");
        return ScannerReadResult::kTooShort;
    }
    block.length = kScannerBlockSize;

    auto& d = block.data;
    // The sum of bytes 0 to 253 is stored high byte first at 254 and 255. The largest possible
    // sum, 254 * 255 = 64770, fits in 16 bits.
    unsigned sum = 0;
    for (int i = 0; i <= 253; ++i) {
        sum += d[i];
    }
    d[254] = static_cast<uint8_t>(sum >> 8);
    d[255] = static_cast<uint8_t>(sum);
    // The XOR covers bytes 0 to 255, including the sum just stored, and goes to byte 512.
    uint8_t x = 0;
    for (int i = 0; i <= 255; ++i) {
        x ^= d[i];
    }
    d[512] = x;

    // The framing and interface checks run after the checksums are computed, and a failure leaves
    // scanner untouched.
    if (d[105] != 1 || d[106] != 2) {
        log.LogProgress("\r\nSTX missing! ");
        return ScannerReadResult::kFraming;
    }
    if (d[122] != 1 || d[123] != 3) {
        log.LogProgress("\r\nSTX OK. ETX Missing!");
        return ScannerReadResult::kFraming;
    }
    log.LogProgress("\r\nSTX OK. ETX OK.");
    if (d[140] != 1) {
        log.LogProgress("\r\nScanner interface not RS232!");
        return ScannerReadResult::kInterface;
    }
    if (d[142] != 6) {
        log.LogProgress("\r\nScanner baud rate not 9600!");
        return ScannerReadResult::kInterface;
    }
    if (const char* name = Terminator(d[141])) {
        log.LogProgress(std::string("\r\nTerminator = ") + name);
    }
    if (const char* name = ReadingMode(d[150])) {
        log.LogProgress(std::string("\r\nReading Mode = ") + name);
    }
    if ((d[18] & 1) != 0) {
        log.LogProgress("\r\nInterleaved 2 of 5 ENABLED. Min Len = " + std::to_string(d[19]));
    } else {
        log.LogProgress("\r\nInterleaved 2 of 5 DISABLED.");
    }
    // scanner changes only when every check has passed.
    scanner = block;
    return ScannerReadResult::kOk;
}

}  // namespace loader
