// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include "loader/files/device_file_reader.h"
#include "loader/link/device_identity.h"
#include "loader/link/port_settings.h"

namespace loader {

// How long a transfer that goes through will take, in milliseconds, worked out from what it
// sends: the protocol's pauses (each extended by DownloadDelay), the paced bytes, the bytes
// on the line at the configured speed (ten bit times a byte, both ways) and the waits for
// replies. The device's own processing time is taken as nil.
int64_t ExpectedUserImageMs(int length, const PortSettings& settings);
int64_t ExpectedRomMs(const PortSettings& settings);
// The blocks that are all 0xFF are skipped; a device already in its bootloader is not asked
// to enter it.
int64_t ExpectedUpgradeMs(const UpgradeImage& image, const PortSettings& settings,
                          bool inBootloader);
int64_t ExpectedScannerMs(int length, const PortSettings& settings);

// The transfer the Download command would run for the file held (kind files.fileType), or
// nothing for a kind without one.
std::optional<int64_t> ExpectedDownloadMs(const DeviceFiles& files, const PortSettings& settings,
                                          const DeviceIdentity& identity);

// "25 s", "3 min 05 s": a duration for people, rounded to whole seconds.
std::string DurationText(int64_t ms);

}  // namespace loader
