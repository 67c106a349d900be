// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"
#include "loader/link/device_result.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum class ScannerResult {
    kOk = 0,
    kPortNotAvailable = -1,
    kDataRefused = 3,
    kDataNoAnswer = 4,
    kShortReadBack = 5,
    kReadBackDiffers = 6,
    kBurnRefused = 7,
    kBurnNoAnswer = 8,
};
DeviceResult DescribeResult(ScannerResult result);

// Sends the scanner block, reads it back, and has the device burn it.
ScannerResult TransferScannerConfig(SerialTransport& transport, common::ProgressLog& log,
                                    const ScannerBlock& block);

}  // namespace loader
