// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/ini_sections.h"

namespace loader {

std::string NothingToConvertReason(const common::ProfileFile& ini,
                                   const std::vector<std::string>& sections,
                                   const std::string& missing) {
    // UTF-16 is checked before the section search, so that file gets its own advice instead of the
    // generic missing message.
    if (ini.IsUtf16()) {
        return std::string("\r\nThe file ") + common::kUtf16Advice + ".";
    }
    // One section found is enough to return an empty reason.
    for (const std::string& section : sections) {
        if (ini.SectionExists(section)) {
            return "";
        }
    }
    return "\r\n" + missing;
}

std::vector<std::string> NumberedSections(const std::string& prefix, int first, int last) {
    std::vector<std::string> names;
    // If first is greater than last, the list is empty.
    for (int i = first; i <= last; ++i) {
        names.push_back(prefix + std::to_string(i));
    }
    return names;
}

}  // namespace loader
