// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "common/profile_file.h"

namespace loader {

// Why an INI device file gives nothing to convert, as a log line: the file is UTF-16 text, or
// none of the sections the converter reads is in it (junk, or not this kind of file), which
// would otherwise convert to the default image and wipe the device's settings. Empty when
// some section is found. missing says what was looked for.
std::string NothingToConvertReason(const common::ProfileFile& ini,
                                   const std::vector<std::string>& sections,
                                   const std::string& missing);

// The names prefix + first to prefix + last in decimal ("KEY0" to "KEY19").
std::vector<std::string> NumberedSections(const std::string& prefix, int first, int last);

}  // namespace loader
