// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/progress_log.h"
#include "loader/files/ckd_file_converter.h"
#include "loader/files/hex_file_reader.h"
#include "loader/files/images.h"
#include "loader/files/rom_file_converter.h"
#include "loader/files/scanner_file_reader.h"
#include "loader/files/upgrade_file_reader.h"

namespace loader {

// Everything the loader holds from device files. Each kind keeps its own data, so opening one
// kind never disturbs another.
struct DeviceFiles {
    FileType fileType = kFileNone;
    UserImage hexImage;
    UserImage ckdImage;
    RomImage romImage;
    UpgradeImage upgradeImage;
    ScannerBlock scannerBlock;
};

// Where a file is opened from: the two differ in the kind texts and the log lines.
enum class OpenOrigin { kOpenCommand, kCommandLine };

// The text from the last "." of the last path component to the end, dot included; empty when
// there is none.
std::string DeviceFileExtension(const std::string& path);

// The kind named by the extension (case-blind); kFileNone for any other extension.
FileType DeviceFileTypeOfPath(const std::string& path);

// The text that the file type box shows for a kind.
const char* DeviceFileTypeText(FileType type, OpenOrigin origin);

// The result of the reader of whichever kind of file was opened.
using DeviceFileResult = std::variant<HexReadResult, RomConvertResult, CkdConvertResult,
                                      UpgradeReadResult, ScannerReadResult>;

struct OpenFileOutcome {
    FileType fileType = kFileNone;           // kFileNone: the extension was not recognised
    std::optional<DeviceFileResult> result;  // the reader's; none when no reader ran
    // Why the file was not read, naming it: Cannot read "PATH": No such file or directory.
    std::string problem;
    bool Succeeded() const { return result && ErrorNumber(*result) == 0; }
};

// Opens one device file as the loader does after the file is chosen: picks the reader by the
// extension, sets files.fileType (also when the read then fails), clears the upgrade version
// first for a .upg file, runs the reader, and logs what the reader and the caller write:
// "\r\n...File read successfully." (from the Open command a .upg logs "...File read
// successfully. New version will be: 6.2x." without CR LF, after its title line) or
// "\r\n...File read failed." followed by a line with the problem. An unrecognised extension
// logs the origin's invalid-type line and changes nothing.
OpenFileOutcome OpenDeviceFile(const std::string& path, OpenOrigin origin, DeviceFiles& files,
                               common::ProgressLog& log);

}  // namespace loader
