// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"
#include "loader/link/device_identity.h"
#include "loader/link/device_result.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum class UpgradeResult {
    kOk = 0,
    kPortNotAvailable = -1,
    kReopenFailed = -2,
    kBootloaderTooOld = -3,
    kEnterRefused = 101,
    kEnterNoAnswer = 102,
    kNotBootloader = 103,
    kEraseRefused = 104,
    kEraseNoAnswer = 105,
    kBlockFailedEraseRefused = 106,
    kBlockFailedErased = 107,
    kBlockFailedEraseNoAnswer = 108,
    kSpeedRefused = 109,
    kSpeedNoAnswer = 110,
};
DeviceResult DescribeResult(UpgradeResult result);

inline constexpr int kUpgradeFirstAddress = 0x1000;
inline constexpr int kUpgradeBlocks = 117;
inline constexpr int kUpgradeMaxSteps = 707;
inline constexpr const char* kBootloaderMarker = "Bootload";

// Drives the device's bootloader: enters it (unless identity says it already runs), switches
// to 115200 baud, identifies it (replacing identity), erases all flash and programs the 117
// blocks from 0x1000, skipping blocks that are all 0xFF.
UpgradeResult UpgradeFirmware(SerialTransport& transport, common::ProgressLog& log,
                              const UpgradeImage& image, DeviceIdentity& identity);

}  // namespace loader
