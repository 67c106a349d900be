#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/files/images.h"
#include "loader/link/serial_transport.h"

namespace loader {

// Error bases of the ROM sections; the result is base + the block transfer's result.
inline constexpr int kRomAdvancedErrorBase = 1000;
inline constexpr int kRomNvErrorBase = 2000;
inline constexpr int kRomKeyAttributesErrorBase = 3000;
inline constexpr int kRomKeyDataErrorBase = 4000;  // + 1000 x (k - 1) for key data block k
inline constexpr int kRomScreensErrorBase = 12000;
inline constexpr int kRomKeyDataBlocks = 8;
// Progress steps of a complete ROM download (12 log lines and 12 x 5 block steps).
inline constexpr int kRomDownloadSteps = 72;

// Flash address of a ROM section for this firmware (low set below 0x60, high set from 0x60).
int RomAdvancedAddress(uint8_t firmwareVersion);
int RomNvAddress(uint8_t firmwareVersion);
int RomKeyAttributesAddress(uint8_t firmwareVersion);
int RomKeyDataAddress(uint8_t firmwareVersion, int k);  // k = 1..8
int RomScreensAddress(uint8_t firmwareVersion);

// Sends the ROM image section by section. 0 success, -1 port not available, otherwise the
// failing section's error base plus the block transfer's result.
int DownloadRom(SerialTransport& transport, common::ProgressLog& log, const RomImage& rom,
                uint8_t firmwareVersion);

}  // namespace loader
