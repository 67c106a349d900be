#pragma once

#include <string>

#include "common/progress_log.h"
#include "loader/files/images.h"

namespace loader {

enum ScannerReadResult : int {
    kScannerReadOk = 0,
    kScannerReadMissing = 1,
    kScannerReadCannotOpen = 2,
    kScannerReadTooShort = 3,
    kScannerReadFraming = 4,    // STX or ETX setting wrong
    kScannerReadInterface = 5,  // interface not RS-232 or baud rate not 9600
};

inline constexpr int kScannerNumbers = 512;

// Reads a scanner configuration file (.scn: 512 decimal numbers) into scanner, recomputes its
// checksum bytes, checks the settings the terminal needs and logs the main ones. scanner is
// changed only on success.
int ReadScannerFile(const std::string& path, ScannerBlock& scanner, common::ProgressLog& log);

}  // namespace loader
