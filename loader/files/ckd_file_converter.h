// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/progress_log.h"
#include "loader/files/error_number.h"
#include "loader/files/images.h"

namespace loader {

enum class CkdConvertResult {
    kOk = 0,
    kMissing = 1,       // file missing or unreadable
    kTooLarge = 2,      // a level over 255 bytes, or an image over 8192 bytes
    kNoDefinition = 3,  // no GLOBAL_PARAMETERS or KEY0 to KEY19 section (UTF-16 text, junk,
                        // another kind of file)
};

// Converts a custom key definition file (.ckd) into a user image with the loader's own rules:
// keys 0 to 19, card reader settings, key type 3 as the line-edit key. ckdImage is changed only
// on success. The only log line is the reason a file is refused.
CkdConvertResult ConvertCkdFile(const std::string& path, UserImage& ckdImage,
                                common::ProgressLog& log);

}  // namespace loader
