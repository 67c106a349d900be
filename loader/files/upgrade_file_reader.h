// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"

namespace loader {

// Some failures share a number, so the numbers are ErrorNumber's below, not the values.
enum class UpgradeReadResult {
    kOk,
    kMissing,
    kCannotOpen,
    kNoChecksum,  // no checksum line
    kNoEndRecord,
    kRecordChecksum,
    kRecordType,
    kAddressOutOfRange,   // a data record starting outside 0x1000 to 0xF9FF
    kRecordRunsPastEnd,   // a data record running past 0xF9FF
    kImageChecksumWrong,  // the image does not sum to the checksum line's value
};

// 0 read; 1 missing; 2 cannot be opened or no checksum line; 3 end of file before the end
// record; 4 a record's checksum wrong; 5 unsupported record type; -1 the image is bad: an
// address out of range or the image checksum wrong.
constexpr int ErrorNumber(UpgradeReadResult result) {
    switch (result) {
        case UpgradeReadResult::kOk:
            return 0;
        case UpgradeReadResult::kMissing:
            return 1;
        case UpgradeReadResult::kCannotOpen:
        case UpgradeReadResult::kNoChecksum:
            return 2;
        case UpgradeReadResult::kNoEndRecord:
            return 3;
        case UpgradeReadResult::kRecordChecksum:
            return 4;
        case UpgradeReadResult::kRecordType:
            return 5;
        case UpgradeReadResult::kAddressOutOfRange:
        case UpgradeReadResult::kRecordRunsPastEnd:
        case UpgradeReadResult::kImageChecksumWrong:
            return -1;
    }
    return -1;
}

inline constexpr int kUpgradeLowestAddress = 0x1000;
inline constexpr int kUpgradeHighestAddress = 0xF9FF;
inline constexpr int kUpgradeVersionAddress = 0x3FFF;
inline constexpr int kUpgradeNewBootloaderAbove = 0x7DFF;
inline constexpr int kUpgradeShortImageEnd = 0x7FFF;  // checksum end for versions below 6.0
inline constexpr uint8_t kUpgradeFullImageVersion = 0x60;
inline constexpr const char* kUpgradeChecksumFormat = "Checksum = 0x%04X";

// Reads a firmware upgrade file (.upg: title line, checksum line, Intel HEX records) into
// upgrade.flash, checks every record and the image checksum (bit permutation P, see
// bit_permutation.h), and sets upgrade.version and upgrade.needsNewBootloader. As the loader
// has always done it works in place: the flag is set as soon as a record above 0x7DFF is met,
// and the version is set by the checksum walk even when the sum is wrong. The caller clears the
// version before the read. Logs the title line and, when it is missing, "Error reading file
// checksum"; a record that would run past 0xF9FF is refused with a line of its own.
UpgradeReadResult ReadUpgradeFile(const std::string& path, UpgradeImage& upgrade,
                                  common::ProgressLog& log);

}  // namespace loader
