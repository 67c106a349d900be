#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum BlockResult : int {
    kBlockOk = 0,
    kBlockEraseRefused = 1,
    kBlockEraseNoAnswer = 2,
    kBlockLoadRefused = 3,
    kBlockLoadNoAnswer = 4,
    kBlockReadBackFailed = 5,
    kBlockProgramRefused = 7,
    kBlockProgramNoAnswer = 8,
    kBlockConfirmRefused = 9,
    kBlockConfirmNoAnswer = 10,
};

inline constexpr int kReadBackAttempts = 3;

// Erases, loads, reads back, programs and confirms the flash block at address (a multiple of
// 512) with count (1 to 1023) bytes of data. Needs an open port; does not open or close it.
// Five progress steps when it gets through.
int WriteFlashBlock(SerialTransport& transport, common::ProgressLog& log, int address,
                    const uint8_t* data, int count);

}  // namespace loader
