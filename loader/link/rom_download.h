// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"
#include "loader/link/block_transfer.h"
#include "loader/link/device_result.h"
#include "loader/link/serial_transport.h"

namespace loader {

// A failed section's result is its own value plus the block transfer's result: key data
// block 3 refusing its load is 6000 + 3. Key data block k starts at kKeyDataFailed + 1000 x
// (k - 1).
enum class RomDownloadResult {
    kOk = 0,
    kPortNotAvailable = -1,
    kAdvancedFailed = 1000,
    kNvFailed = 2000,
    kKeyAttributesFailed = 3000,
    kKeyDataFailed = 4000,
    kScreensFailed = 12000,
};
// Also takes any section-plus-block number (6005 says key data block 3 did not read back).
DeviceResult DescribeResult(RomDownloadResult result);
inline constexpr int kRomKeyDataBlocks = 8;

// The result of a section whose block transfer failed with block.
constexpr RomDownloadResult RomSectionFailure(RomDownloadResult section, BlockResult block,
                                              int keyDataBlock = 1) {
    const int keyDataOffset =
        section == RomDownloadResult::kKeyDataFailed ? 1000 * (keyDataBlock - 1) : 0;
    return static_cast<RomDownloadResult>(static_cast<int>(section) + keyDataOffset +
                                          static_cast<int>(block));
}
// Progress steps of a complete ROM download (12 log lines and 12 x 5 block steps).
inline constexpr int kRomDownloadSteps = 72;

// Flash address of a ROM section for this firmware (low set below 0x60, high set from 0x60).
int RomAdvancedAddress(uint8_t firmwareVersion);
int RomNvAddress(uint8_t firmwareVersion);
int RomKeyAttributesAddress(uint8_t firmwareVersion);
int RomKeyDataAddress(uint8_t firmwareVersion, int k);  // k = 1..8
int RomScreensAddress(uint8_t firmwareVersion);

// Sends the ROM image section by section.
RomDownloadResult DownloadRom(SerialTransport& transport, common::ProgressLog& log,
                              const RomImage& rom, uint8_t firmwareVersion);

}  // namespace loader
