// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/program_info.h"

#include <cstring>
#include <iostream>

namespace common {

const char* ProgramVersion() {
    // BRONTEL_VERSION is a string the build configuration supplies.
    return BRONTEL_VERSION;
}

std::string VersionLine(const std::string& program) {
    return program + " " + ProgramVersion();
}

std::optional<int> HandleInfoOptions(int argc, char** argv, const std::string& program,
                                     const std::string& usage) {
    // Arguments are checked in order, so the first info option decides. Matching is exact, so
    // "--help=x" and "-v" are not recognized.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // The flush makes the text appear before the caller exits with the returned status.
            std::cout << usage << std::flush;
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::cout << VersionLine(program) << "\n" << std::flush;
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace common
