// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/upgrade_file_writer.h"

#include <cstdio>

#include "loader/files/bit_permutation.h"
#include "loader/files/upgrade_file_reader.h"

namespace loader {

namespace {

// The reader takes at most 127 bytes of the title line, its CR LF included.
constexpr size_t kWrittenTitleMax = 125;
// Data records carry at most 16 bytes, so a longer run of present bytes is split across several
// records.
constexpr int kRecordMax = 16;

// Builds one Intel HEX line: count, address high and low, type, data, and then the two's
// complement of their byte sum, so the reader's sum over every byte including the checksum is 0.
// Example: the end record Record(0, nullptr, 0, 0x01) sums to 0x01 and gets checksum 0xFF, giving
// ":00000001FF".
std::string Record(int address, const uint8_t* data, int count, uint8_t type) {
    char text[8];
    std::string line = ":";
    uint8_t sum = 0;
    auto put = [&](uint8_t b) {
        std::snprintf(text, sizeof text, "%02X", b);
        line += text;
        sum += b;
    };
    put(static_cast<uint8_t>(count));
    put(static_cast<uint8_t>(address >> 8));
    put(static_cast<uint8_t>(address));
    put(type);
    for (int i = 0; i < count; ++i) {
        put(data[i]);
    }
    put(static_cast<uint8_t>(0u - sum));
    return line + "\r\n";
}

}  // namespace

std::optional<std::string> UpgradeTitleProblem(const std::string& title) {
    // Line breaks are checked before length, so a title with more than one line gets that message
    // even when it is also too long.
    if (title.find_first_of("\r\n") != std::string::npos) {
        return "the title must be one line";
    }
    if (title.size() > kWrittenTitleMax) {
        return "the title is longer than " + std::to_string(kWrittenTitleMax) + " bytes";
    }
    return std::nullopt;
}

std::string BuildUpgradeFile(const FirmwareImage& firmware, const std::string& title) {
    std::array<uint8_t, kFlashImageSize> plain;
    for (int a = 0; a < kFlashImageSize; ++a) {
        // Addresses the firmware does not give count as 0xFF, as they do in the reader, which
        // fills flash with 0xFF before applying the records.
        plain[a] = firmware.present.test(a) ? firmware.data[a] : 0xFF;
    }
    // As in the reader, the version byte sets the range of the checksum. A byte of 0x55 stops the
    // sum at 0x7FFF; a byte of 0x60 or above sums the whole image.
    const int last = plain[kUpgradeVersionAddress] < kUpgradeFullImageVersion
                         ? kUpgradeShortImageEnd
                         : kFlashImageSize - 1;
    unsigned sum = 0;
    for (int a = 0; a <= last; ++a) {
        sum += plain[a];
    }
    char checksum[32];
    // Only the low 16 bits are written, to match the reader's 16-bit image sum.
    std::snprintf(checksum, sizeof checksum, kUpgradeChecksumFormat, sum & 0xFFFF);

    std::string out = title + "\r\n" + checksum + "\r\n";
    // Each run of consecutive present addresses becomes records, cut at 16 bytes. For example,
    // present bytes 0x1000 to 0x1013 give 16 bytes at 0x1000 and then 4 at 0x1010.
    for (int a = 0; a < kFlashImageSize;) {
        if (!firmware.present.test(a)) {
            ++a;
            continue;
        }
        uint8_t data[kRecordMax];
        int count = 0;
        while (count < kRecordMax && a + count < kFlashImageSize &&
               firmware.present.test(a + count)) {
            // Stored as P^-1 of the plain byte, so the reader's P gives the plain byte back for
            // its checksum.
            data[count] = UnpermuteUpgradeByte(plain[a + count]);
            ++count;
        }
        out += Record(a, data, count, 0x00);
        a += count;
    }
    return out + Record(0, nullptr, 0, 0x01);
}

}  // namespace loader
