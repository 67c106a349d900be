#pragma once

#include "common/progress_log.h"
#include "loader/files/images.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum ScannerResult : int {
    kScannerOk = 0,
    kScannerDataRefused = 3,
    kScannerDataNoAnswer = 4,
    kScannerShortReadBack = 5,
    kScannerReadBackDiffers = 6,
    kScannerBurnRefused = 7,
    kScannerBurnNoAnswer = 8,
};

// Sends the scanner block, reads it back, and has the device burn it. -1 port not available,
// or a ScannerResult.
int TransferScannerConfig(SerialTransport& transport, common::ProgressLog& log,
                          const ScannerBlock& block);

}  // namespace loader
