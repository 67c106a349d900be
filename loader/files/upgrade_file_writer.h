// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "loader/files/firmware_hex.h"

namespace loader {

// Why a title cannot head an upgrade file (it must be one line that the reader takes whole
// with its CR LF), or nothing when it can.
std::optional<std::string> UpgradeTitleProblem(const std::string& title);

// The text of an upgrade file for firmware: the title line, the checksum line (the sum of the
// firmware bytes, 0xFF where the file gives none, over 0 to 0xF9FF, or to 0x7FFF when the
// version byte at 0x3FFF is below 0x60), then data records of up to 16 bytes holding P^-1 of
// each firmware byte (bit_permutation.h) and the end record; lines end in CR LF.
std::string BuildUpgradeFile(const FirmwareImage& firmware, const std::string& title);

}  // namespace loader
