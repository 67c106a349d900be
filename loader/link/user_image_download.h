#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum UserDownloadResult : int {
    kUserDownloadOk = 0,
    kUserDownloadNoEcho = 1,  // the log gets "NV WRITE FAILURE"
    kUserDownloadWrongEcho = 20,
};

// Streams a user definition image byte by byte in echo mode, one progress step per byte.
// 0 success, -1 port not available, or a UserDownloadResult.
int DownloadUserImage(SerialTransport& transport, common::ProgressLog& log, const uint8_t* image,
                      int length);

}  // namespace loader
