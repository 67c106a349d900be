// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace loader {

// The keys of a custom key definition file (.ckd) that hold a macro the loader's conversion
// leaves out: it converts keys 0 to 19, while the editor writes 24 keys. Each is a key number
// from 20 to 23 whose section ("KEY20" to "KEY23") holds Level_1_Codes or Level_2_Codes with
// at least one byte; empty when there is none or the file cannot be read.
std::vector<int> CkdKeysLeftOut(const std::string& path);

// The download file the editor exports beside a definition: the path with its last three
// characters replaced by "hex".
std::string ExportedHexBeside(const std::string& ckdPath);

}  // namespace loader
