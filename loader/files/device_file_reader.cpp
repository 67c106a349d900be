#include "loader/files/device_file_reader.h"

#include "common/atomic_file.h"
#include "common/file_read.h"
#include "common/text_util.h"
#include "loader/files/ckd_file_converter.h"
#include "loader/files/file_bytes.h"
#include "loader/files/hex_file_reader.h"
#include "loader/files/rom_file_converter.h"
#include "loader/files/scanner_file_reader.h"
#include "loader/files/upgrade_file_reader.h"

namespace loader {

namespace {

struct KindRow {
    FileType type;
    const char* extension;
    const char* openCommandText;
    const char* commandLineText;
    int unreadable;  // the reader's result for a file it cannot read
};

constexpr KindRow kKinds[] = {
    {kFileHex, ".hex", "User Custom Key Definitions (.HEX)", "User Custom Key Definition (.HEX)",
     kHexReadCannotOpen},
    {kFileRom, ".rom", "Brontel ROM File", "Brontel ROM File", kRomConvertMissing},
    {kFileCkd, ".ckd", "User Custom Key Definition (.CKD)", "User Custom Key Definition (.CKD)",
     kCkdConvertMissing},
    {kFileUpg, ".upg", "Device Firmware Upgrade (.UPG)", "Device Firmware Upgrade(.UPG)",
     kUpgradeReadNoChecksum},
    {kFileScn, ".scn", "Scanner Configuration File (.SCN)", "Scanner Configuration File (.SCN)",
     kScannerReadCannotOpen},
};

int UnreadableResult(FileType type) {
    for (const KindRow& row : kKinds) {
        if (row.type == type) {
            return row.unreadable;
        }
    }
    return -1;
}

// detail: what the reader found wrong with the content, where it says (a .hex line).
int RunReader(FileType type, const std::string& path, DeviceFiles& files, common::ProgressLog& log,
              std::string& detail) {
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
    return -1;
}

// Why a file that opens and reads was still refused; the readers of the other kinds log
// their own reasons where they know one.
std::string ContentProblem(FileType type, int result) {
    if (type == kFileHex && result == kHexReadNoData) {
        return "no download data (a download file holds one quoted byte a line, such as "
               "\"1B\")";
    }
    if (type == kFileHex && result == kHexReadTooLong) {
        return "more than 8191 bytes, more than the keypad holds";
    }
    return std::string("cannot be read as ") + DeviceFileTypeText(type, OpenOrigin::kOpenCommand);
}

std::string ReadProblem(const std::string& path, FileType type, int result,
                        const std::string& detail) {
    if (const int error = FileReadError(path); error != 0) {
        return common::FileErrorMessage("Cannot read", path, error);
    }
    return "Cannot read \"" + path +
           "\": " + (detail.empty() ? ContentProblem(type, result) : detail);
}

std::string VersionText(uint8_t version) {
    return std::to_string(version >> 4) + "." + std::to_string(version & 0x0F) + "x.";
}

}  // namespace

std::string DeviceFileExtension(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < nameStart) {
        return "";
    }
    return path.substr(dot);
}

FileType DeviceFileTypeOfPath(const std::string& path) {
    const std::string extension = DeviceFileExtension(path);
    for (const KindRow& row : kKinds) {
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
    if (outcome.fileType == kFileNone) {
        log.LogProgress(origin == OpenOrigin::kOpenCommand
                            ? "\r\nINVALID FILE TYPE."
                            : "\r\n... ERROR: INVALID FILE TYPE! *** Use HEX, ROM or CKD ***");
        outcome.problem =
            "Cannot read \"" + path + "\": not a device file (.hex .ckd .rom .upg or .scn)";
        return outcome;
    }
    files.fileType = outcome.fileType;
    if (outcome.fileType == kFileUpg) {
        files.upgradeImage.version = 0;
    }
    // A file that big is no device file (a disk image, a log...): reading it whole would
    // only take time and memory.
    const bool tooLarge = common::ExceedsDeviceFileCap(path);
    std::string detail;
    outcome.result = tooLarge ? UnreadableResult(outcome.fileType)
                              : RunReader(outcome.fileType, path, files, log, detail);
    if (!outcome.Succeeded()) {
        outcome.problem = tooLarge ? "Cannot read \"" + path + "\": the file is larger than " +
                                         common::kDeviceFileCapText +
                                         ", more than any Brontel file can be; it was not read"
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
