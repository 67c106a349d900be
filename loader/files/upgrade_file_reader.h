#pragma once

#include <string>

#include "common/progress_log.h"
#include "loader/files/images.h"

namespace loader {

enum UpgradeReadResult : int {
    kUpgradeReadOk = 0,
    kUpgradeReadMissing = 1,
    kUpgradeReadNoChecksum = 2,  // file cannot be opened, or no checksum line
    kUpgradeReadNoEndRecord = 3,
    kUpgradeReadRecordChecksum = 4,
    kUpgradeReadRecordType = 5,
    kUpgradeReadBadImage = -1,  // data outside 0x1000 to 0xF9FF, or image checksum wrong
};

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
// checksum"; a record that would run past 0xF9FF is refused with -1 and a line of its own.
int ReadUpgradeFile(const std::string& path, UpgradeImage& upgrade, common::ProgressLog& log);

}  // namespace loader
