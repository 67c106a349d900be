// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"

namespace loader {

enum class RomConvertResult {
    kOk = 0,
    kMissing = 1,     // file missing or unreadable
    kRefused = 2,     // codes longer than their slot or past the key data block, or a screen
                      // action number outside 0 to 12
    kNoSettings = 3,  // none of the sections of a ROM file (UTF-16 text, junk, another kind
                      // of file)
};

// Converts a ROM file (.rom) into the five blocks of romImage and its HostType. romImage is
// changed only on success. The only log line is the reason a file is refused.
RomConvertResult ConvertRomFile(const std::string& path, RomImage& romImage,
                                common::ProgressLog& log);

// The device's byte for a screen action number 0 to 12; -1 for any other number.
int ScreenActionCode(int action);

}  // namespace loader
