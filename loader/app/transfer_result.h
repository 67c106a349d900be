// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "loader/link/device_result.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/rom_download.h"
#include "loader/link/scanner_transfer.h"
#include "loader/link/user_image_download.h"

namespace loader {

// What the download of the file held did: the result of that kind's transfer, in the one
// shape every device operation reports.
using TransferResult = DeviceResult;

}  // namespace loader
