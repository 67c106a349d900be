// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/link/device_result.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum class UserDownloadResult {
    kOk = 0,
    kPortNotAvailable = -1,
    kNoEcho = 1,  // the log gets "NV WRITE FAILURE"
    kWrongEcho = 20,
};
DeviceResult DescribeResult(UserDownloadResult result);

// Bytes read (and dropped) before an image is sent: whatever the device still had to say.
inline constexpr int kStalePurgeBytes = 64;

// Streams a user definition image byte by byte in echo mode, one progress step per byte.
UserDownloadResult DownloadUserImage(SerialTransport& transport, common::ProgressLog& log,
                                     const uint8_t* image, int length);

}  // namespace loader
