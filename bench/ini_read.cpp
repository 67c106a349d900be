// SPDX-License-Identifier: GPL-3.0-or-later
// Reads one INI file through the profile layer and looks up a few names, as a reader of a
// device file does; or, with --bytes, only reads the file's bytes (the floor: no reader can
// take less). Prints the number of sections found. Timed from outside, as a whole process.
//
//   ini_read FILE [--bytes]

#include <cstdio>
#include <cstring>
#include <string>

#include "common/atomic_file.h"
#include "common/profile_file.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ini_read FILE [--bytes]\n");
        return 2;
    }
    const std::string path = argv[1];
    if (argc > 2 && std::strcmp(argv[2], "--bytes") == 0) {
        std::string bytes;
        if (!common::ReadWholeFile(path, bytes)) {
            return 1;
        }
        std::printf("%zu bytes\n", bytes.size());
        return 0;
    }
    common::ProfileFile ini(path);
    if (!ini.Exists()) {
        return 1;
    }
    int found = 0;
    for (const char* section : {"GLOBAL_PARAMETERS", "KEY0", "KEY19", "SCREEN8", "NOWHERE"}) {
        found += ini.ValueExists(section, "KeyType") ? 1 : 0;
        found += ini.ReadInteger(section, "Level_1_Length", 0) != 0 ? 1 : 0;
    }
    std::printf("%zu sections, %d values\n", ini.ReadSections().size(), found);
    return 0;
}
