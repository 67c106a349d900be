#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/images.h"
#include "loader/link/device_identity.h"
#include "loader/link/serial_transport.h"

namespace loader {

enum UpgradeResult : int {
    kUpgradeOk = 0,
    kUpgradePortNotAvailable = -1,
    kUpgradeReopenFailed = -2,
    kUpgradeBootloaderTooOld = -3,
    kUpgradeEnterRefused = 101,
    kUpgradeEnterNoAnswer = 102,
    kUpgradeNotBootloader = 103,
    kUpgradeEraseRefused = 104,
    kUpgradeEraseNoAnswer = 105,
    kUpgradeBlockFailedEraseRefused = 106,
    kUpgradeBlockFailedErased = 107,
    kUpgradeBlockFailedEraseNoAnswer = 108,
    kUpgradeSpeedRefused = 109,
    kUpgradeSpeedNoAnswer = 110,
};

inline constexpr int kUpgradeFirstAddress = 0x1000;
inline constexpr int kUpgradeBlocks = 117;
inline constexpr int kUpgradeMaxSteps = 707;
inline constexpr const char* kBootloaderMarker = "Bootload";

// Drives the device's bootloader: enters it (unless identity says it already runs), switches
// to 115200 baud, identifies it (replacing identity), erases all flash and programs the 117
// blocks from 0x1000, skipping blocks that are all 0xFF. Returns an UpgradeResult.
int UpgradeFirmware(SerialTransport& transport, common::ProgressLog& log, const UpgradeImage& image,
                    DeviceIdentity& identity);

}  // namespace loader
