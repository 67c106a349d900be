// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/device_file_reader.h"

#include "common/atomic_file.h"
#include "common/file_read.h"
#include "common/text_util.h"
#include "loader/files/file_bytes.h"

namespace loader {

namespace {

// One row per recognised extension; the table order is the order in which extensions are matched.
struct KindRow {
    FileType type;
    const char* extension;
    const char* openCommandText;
    const char* commandLineText;
    // The variant alternative is the kind's own result type, so ErrorNumber and comparisons see
    // that reader's enum.
    DeviceFileResult unreadable;  // the reader's result for a file it cannot read
};

constexpr KindRow kKinds[] = {
    {kFileHex, ".hex", "User Custom Key Definitions (.HEX)", "User Custom Key Definition (.HEX)",
     HexReadResult::kCannotOpen},
    {kFileRom, ".rom", "Brontel ROM File", "Brontel ROM File", RomConvertResult::kMissing},
    {kFileCkd, ".ckd", "User Custom Key Definition (.CKD)", "User Custom Key Definition (.CKD)",
     CkdConvertResult::kMissing},
    {kFileUpg, ".upg", "Device Firmware Upgrade (.UPG)", "Device Firmware Upgrade(.UPG)",
     UpgradeReadResult::kCannotOpen},
    {kFileScn, ".scn", "Scanner Configuration File (.SCN)", "Scanner Configuration File (.SCN)",
     ScannerReadResult::kCannotOpen},
};

// The row of a recognised kind.
const KindRow& RowOf(FileType type) {
    for (const KindRow& row : kKinds) {
        if (row.type == type) {
            return row;
        }
    }
    // Falling back to the first row keeps the reference valid for an unrecognised type.
    return kKinds[0];  // not reached: only recognised kinds are read
}

// detail: what the reader found wrong with the content, where it says (a .hex line).
DeviceFileResult RunReader(FileType type, const std::string& path, DeviceFiles& files,
                           common::ProgressLog& log, std::string& detail) {
    // Each reader writes only its own member of DeviceFiles, which keeps the kinds independent.
    switch (type) {
        case kFileHex:
            return ReadHexFile(path, files.hexImage, &detail);
        case kFileRom:
            return ConvertRomFile(path, files.romImage, log);
        case kFileCkd:
            return ConvertCkdFile(path, files.ckdImage, log);
        case kFileUpg:
            return ReadUpgradeFile(path, files.upgradeImage, log);
        case kFileScn:
            return ReadScannerFile(path, files.scannerBlock, log);
        case kFileNone:
            break;
    }
    return RowOf(type).unreadable;  // not reached: only recognised kinds are read
}

// Why a file that opens and reads was still refused; the readers of the other kinds log
// their own reasons where they know one.
std::string ContentProblem(FileType type, const DeviceFileResult& result) {
    // Variant equality also compares the alternative, so a result of another kind never matches
    // these hex results.
    if (result == DeviceFileResult(HexReadResult::kNoData)) {
        return "no download data (a download file holds one quoted byte a line, such as "
               "\"1B\")";
    }
    if (result == DeviceFileResult(HexReadResult::kTooLong)) {
        return "more than 8191 bytes, more than the keypad holds";
    }
    return std::string("cannot be read as ") + DeviceFileTypeText(type, OpenOrigin::kOpenCommand);
}

std::string ReadProblem(const std::string& path, FileType type, const DeviceFileResult& result,
                        const std::string& detail) {
    // A system error, such as a missing file or a folder, is reported before any content reason.
    if (const int error = FileReadError(path); error != 0) {
        return common::FileErrorMessage("Cannot read", path, error);
    }
    return "Cannot read \"" + path +
           "\": " + (detail.empty() ? ContentProblem(type, result) : detail);
}

// 0x62 gives "6.2x.": the high nibble is the major digit, the low nibble the minor.
std::string VersionText(uint8_t version) {
    return std::to_string(version >> 4) + "." + std::to_string(version & 0x0F) + "x.";
}

}  // namespace

std::string DeviceFileExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot that lies in a folder name, as in "dir.v/file", does not count; "file." gives ".".
    if (dot == std::string::npos || dot < nameStart) {
        return "";
    }
    return path.substr(dot);
}

FileType DeviceFileTypeOfPath(const std::string& path) {
    const std::string extension = DeviceFileExtension(path);
    for (const KindRow& row : kKinds) {
        // The comparison ignores case, so "DATA.HEX" is read as a .hex file.
        if (common::EqualsNoCase(extension, row.extension)) {
            return row.type;
        }
    }
    return kFileNone;
}

const char* DeviceFileTypeText(FileType type, OpenOrigin origin) {
    for (const KindRow& row : kKinds) {
        if (row.type == type) {
            return origin == OpenOrigin::kOpenCommand ? row.openCommandText : row.commandLineText;
        }
    }
    return "";
}

OpenFileOutcome OpenDeviceFile(const std::string& path, OpenOrigin origin, DeviceFiles& files,
                               common::ProgressLog& log) {
    OpenFileOutcome outcome;
    outcome.fileType = DeviceFileTypeOfPath(path);
    // Nothing in files is changed on this path, not even fileType.
    if (outcome.fileType == kFileNone) {
        log.LogProgress(origin == OpenOrigin::kOpenCommand
                            ? "\r\nINVALID FILE TYPE."
                            : "\r\n... ERROR: INVALID FILE TYPE! *** Use HEX, ROM or CKD ***");
        outcome.problem =
            "Cannot read \"" + path + "\": not a device file (.hex .ckd .rom .upg or .scn)";
        return outcome;
    }
    // fileType is set before the read, so it names this kind even when the read then fails.
    files.fileType = outcome.fileType;
    if (outcome.fileType == kFileUpg) {
        // Clearing the version means a failed .upg read cannot leave an earlier file's version in
        // place.
        files.upgradeImage.version = 0;
    }
    // A file that big is no device file (a disk image, a log...): reading it whole would
    // only take time and memory.
    const bool tooLarge = common::ExceedsDeviceFileCap(path);
    std::string detail;
    // An oversized file never reaches its reader; it takes the kind's unreadable result, so
    // Succeeded is false.
    outcome.result = tooLarge ? RowOf(outcome.fileType).unreadable
                              : RunReader(outcome.fileType, path, files, log, detail);
    if (!outcome.Succeeded()) {
        // Oversized files get the size message, and every other failure gets the system error or
        // the content reason.
        outcome.problem = tooLarge ? common::UserFileProblem(path)
                                   : ReadProblem(path, outcome.fileType, *outcome.result, detail);
        log.LogProgress("\r\n...File read failed.");
        log.LogProgress("\r\n ===> " + outcome.problem + ".");
    } else if (outcome.fileType == kFileUpg && origin == OpenOrigin::kOpenCommand) {
        // The title line logged by the reader already ended with its line end.
        log.LogProgress("...File read successfully. New version will be: " +
                        VersionText(files.upgradeImage.version));
    } else {
        log.LogProgress("\r\n...File read successfully.");
    }
    return outcome;
}

}  // namespace loader
