/*
 * Matches a path's extension against a fixed table of five device file kinds, each of which
 * carries its own texts for a file that comes from the command line and for one chosen through
 * Open File. FileExtension takes the extension from the last path component only. FileKindOfPath
 * compares that extension with each table entry, ignoring letter case, and returns the first entry
 * that matches.
 */
#include "loader/app/file_kinds.h"

#include <array>

#include "common/text_util.h"

namespace loader {

namespace {
constexpr std::array<FileKind, 5> kKinds = {{
    {kFileHex, ".hex", "User Custom Key Definition (.HEX)", "User Custom Key Definitions (.HEX)"},
    {kFileRom, ".rom", "Brontel ROM File", "Brontel ROM File"},
    {kFileCkd, ".ckd", "User Custom Key Definition (.CKD)", "User Custom Key Definition (.CKD)"},
    {kFileUpg, ".upg", "Device Firmware Upgrade(.UPG)", "Device Firmware Upgrade (.UPG)"},
    {kFileScn, ".scn", "Scanner Configuration File (.SCN)", "Scanner Configuration File (.SCN)"},
}};
}  // namespace

std::string FileExtension(const std::string& path) {
    size_t nameStart = path.find_last_of("/\\");
    nameStart = (nameStart == std::string::npos) ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    // A dot that comes before the last separator belongs to a folder name, not to the file: in
    // "dir.v2/readme" the dot is at index 3 and the name starts at 7, so the result is empty.
    if (dot == std::string::npos || dot < nameStart) {
        return {};
    }
    return path.substr(dot);
}

std::optional<FileKind> FileKindOfPath(const std::string& path) {
    std::string ext = FileExtension(path);
    for (const FileKind& kind : kKinds) {
        if (common::EqualsNoCase(ext, kind.extension)) {
            return kind;
        }
    }
    return std::nullopt;
}

}  // namespace loader
