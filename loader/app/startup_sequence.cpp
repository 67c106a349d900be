// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/loader_commands.h"

namespace loader {

// Clears the failure and the file state first, so a file from an earlier call never counts as
// read. With any count of arguments other than one, it returns true having opened nothing. With
// one path it returns false only when the path is not of a device file type. Such a file is still
// read (its messages reach the log), but FileReadOk stays false and the labels turn red.
bool LoaderCommands::OpenCommandLine(const std::vector<std::string>& args) {
    failure_.clear();
    state_.FileReadOk = false;
    state_.Files.fileType = kFileNone;
    state_.CommandLineArgs = static_cast<int>(args.size());
    log_.LogProgress("Path=" + state_.DataFolder + "\r\n\r\n");
    if (args.size() != 1) {
        return true;
    }
    const std::string& path = args.front();
    log_.LogProgress("Open data file (from command line):");
    SetBox(Box::kFileName, path);
    // kFileNone here decides the return value. The read result is kept only on the branch below,
    // where the type is known.
    if (DeviceFileTypeOfPath(path) == kFileNone) {
        ReadFile(path, OpenOrigin::kCommandLine);
        SetFileLabels(LabelColor::kRed);
        return false;
    }
    state_.FileReadOk = ReadFile(path, OpenOrigin::kCommandLine);
    return true;
}

bool LoaderCommands::IdentifyAtStartup() {
    DetectDevice();
    // A download starts on its own only when all four hold: exactly one argument, that file read
    // ok, a device detected by DetectDevice just above, and a file type from kFileHex to kFileScn
    // inclusive.
    if (state_.CommandLineArgs == 1 && state_.FileReadOk && state_.DeviceConnection != 0 &&
        state_.Files.fileType >= kFileHex && state_.Files.fileType <= kFileScn) {
        log_.LogProgress("\r\nStarting download. Please wait.");
        return true;
    }
    return false;
}

DownloadOutcome LoaderCommands::AutoDownload() {
    // A one-shot for the lifetime of this object: a second call returns an empty outcome without
    // downloading.
    if (autoDownloadDone_) {
        return {};
    }
    autoDownloadDone_ = true;
    state_.AutoDownload = true;
    return Download();
}

DownloadOutcome LoaderCommands::StartWithFile(const std::string& path) {
    if (!OpenCommandLine({path}) || !state_.FileReadOk) {
        return {};
    }
    if (!IdentifyAtStartup()) {
        RecordDownload({});  // a download asked for that ended before the transfer
        return {};
    }
    return AutoDownload();
}

DownloadOutcome LoaderCommands::StartWithImage(const std::string& path,
                                               const std::vector<uint8_t>& image) {
    failure_.clear();
    // Set to 1 so the held image passes IdentifyAtStartup's one-argument test, just as a single
    // file named on the command line would.
    state_.CommandLineArgs = 1;
    log_.LogProgress("Path=" + state_.DataFolder + "\r\n\r\n");
    HoldCompiledImage(path, image);
    state_.FileReadOk = true;
    if (!IdentifyAtStartup()) {
        RecordDownload({});
        return {};
    }
    return AutoDownload();
}

}  // namespace loader
