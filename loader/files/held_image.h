// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "loader/files/device_file_reader.h"

namespace loader {

// The bytes a download of the kind held sends as its data: the user image up to its length,
// the ROM sections in the order they are written, the flash image, the scanner block. Empty
// when no kind is held. A record of a download names these by their digest.
std::vector<uint8_t> HeldImageBytes(const DeviceFiles& files);

}  // namespace loader
