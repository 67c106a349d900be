// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"

namespace loader {

enum class ScannerReadResult {
    kOk = 0,
    kMissing = 1,
    kCannotOpen = 2,
    kTooShort = 3,
    kFraming = 4,    // STX or ETX setting wrong
    kInterface = 5,  // interface not RS-232 or baud rate not 9600
};

inline constexpr int kScannerNumbers = 512;

// Reads a scanner configuration file (.scn: 512 decimal numbers) into scanner, recomputes its
// checksum bytes, checks the settings the terminal needs and logs the main ones. scanner is
// changed only on success.
ScannerReadResult ReadScannerFile(const std::string& path, ScannerBlock& scanner,
                                  common::ProgressLog& log);

}  // namespace loader
