// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string>

#include "loader/files/device_file_reader.h"
#include "loader/files/images.h"
#include "loader/link/device_identity.h"
#include "loader/link/port_settings.h"

namespace loader {

// What the main window keeps between commands.
struct LoaderState {
    std::string DataFolder;     // ends with a separator; set once at creation
    bool FileReadOk = false;    // the command-line file was read (start-up only)
    bool AutoDownload = false;  // set once by the auto-download timer
    char DeviceConnection = 0;  // 'K', 'R', 'V', 'X' or 0
    int CommandLineArgs = 0;    // number of command-line arguments

    DeviceIdentity Identity;
    PortSettings Settings;

    // The device files in memory, with FileType (Files.fileType): the kind held, set when a
    // file with a known extension is chosen, before it is read.
    DeviceFiles Files;
    // Whether the last read of each kind (indexed by FileType) succeeded: a failed read may
    // leave half-overwritten data behind, which must never be downloaded.
    std::array<bool, 6> ReadOk{};
    // After a failed read of a kind: the file and what is wrong with it, where known.
    std::array<std::string, 6> ReadProblem{};
};

}  // namespace loader
