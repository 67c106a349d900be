// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/link/device_result.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum class BlockResult {
    kOk = 0,
    kEraseRefused = 1,
    kEraseNoAnswer = 2,
    kLoadRefused = 3,
    kLoadNoAnswer = 4,
    kReadBackFailed = 5,
    kProgramRefused = 7,
    kProgramNoAnswer = 8,
    kConfirmRefused = 9,
    kConfirmNoAnswer = 10,
};
DeviceResult DescribeResult(BlockResult result);

inline constexpr int kReadBackAttempts = 3;

// Erases, loads, reads back, programs and confirms the flash block at address (a multiple of
// 512) with count (1 to 1023) bytes of data. Needs an open port; does not open or close it.
// Five progress steps when it gets through.
BlockResult WriteFlashBlock(SerialTransport& transport, common::ProgressLog& log, int address,
                            const uint8_t* data, int count);

}  // namespace loader
