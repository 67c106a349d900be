// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace editor {

// Macro names are UTF-8 in memory and in the files we write. Files from older Windows
// editors hold them in the Windows-1252 code page: a name that is not valid UTF-8 is read as
// Windows-1252, so it shows as it did there instead of as broken characters.
std::string NameFromFile(const std::string& stored);

// A name as one INI value: line breaks would start new lines (keys, even sections) in the
// file, so they become spaces.
std::string NameForFile(const std::string& name);

}  // namespace editor
