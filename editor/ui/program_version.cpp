// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/program_version.h"

namespace editor {

std::string FormatOurVersion(const std::optional<std::string>& fileVersion) {
    if (!fileVersion) {
        return "NA";
    }
    // Up to the third dot, so a two-digit part is not cut in half.
    size_t end = 0;
    for (int dots = 0; end < fileVersion->size(); ++end) {
        if ((*fileVersion)[end] == '.' && ++dots == 3) {
            break;
        }
    }
    return fileVersion->substr(0, end);
}

std::string GetOurVersion() {
#ifdef PADWRIGHT_FILE_VERSION
    return FormatOurVersion(std::string(PADWRIGHT_FILE_VERSION));
#else
    return FormatOurVersion(std::nullopt);
#endif
}

}  // namespace editor
