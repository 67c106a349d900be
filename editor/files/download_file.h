// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/files/file_result.h"
#include "editor/model/keypad_model.h"

namespace editor {

// The user definition image of the model as the editor exports it: the 28-byte global
// parameters record and 24 key records. Uses the level-switch key slots as the last save
// computed them.
std::vector<uint8_t> BuildUserImage(const TKeypadClass& model);

// Appends one download file line for value (0 to 255): '"', two upper-case hex digits, '"',
// CR, LF.
void WriteHexByte(std::string& out, int value);

// The byte given by the first two characters of text (hex digits, first the high nibble);
// 0 when text has fewer than two characters; a character that is not a digit counts 0.
uint8_t HexPairValue(const std::string& text);

// Writes the model as a download file at path (replaced atomically, never half-written) and
// then, when kavloIniPath is not empty and that file holds "ComPort" in "Com Port
// Configuration", stores the model's DownloadDelay there. Must follow SaveDefinitionFile
// (it reads the level-switch key slots the save computed). A failed INI update is a warning.
FileResult ExportDownloadFile(const TKeypadClass& model, const std::string& path,
                              const std::string& kavloIniPath);

// The download file's text for the model, one line per image byte. Like ExportDownloadFile it
// must follow SaveDefinitionFile or DefinitionFileText (the level-switch key slots).
std::string DownloadFileText(const TKeypadClass& model);

// Stores the model's DownloadDelay in the loader's INI file at kavloIniPath when that file
// holds "ComPort" in "Com Port Configuration" (the last step of an export). Returns warnings:
// a delay the loader clamps, an INI file that could not be written.
std::vector<std::string> StoreDownloadDelay(const TKeypadClass& model,
                                            const std::string& kavloIniPath);

// The download file path of a saved definition: the path with its last three characters
// replaced by "hex".
std::string DownloadPathFor(const std::string& definitionPath);

}  // namespace editor
