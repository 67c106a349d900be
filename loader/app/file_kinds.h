#pragma once

#include <optional>
#include <string>

#include "loader/files/images.h"

namespace loader {

// A device file kind the loader recognises by extension, with the two texts that
// edFileType shows: one when the file comes from the command line, one from Open File.
struct FileKind {
    FileType type;
    const char* extension;
    const char* commandLineText;
    const char* openText;
};

// The extension: from the last "." of the last path component to the end, dot included;
// empty when there is none.
std::string FileExtension(const std::string& path);

// The kind whose extension matches without regard to letter case; nothing for others.
std::optional<FileKind> FileKindOfPath(const std::string& path);

}  // namespace loader
