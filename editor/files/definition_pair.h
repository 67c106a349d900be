// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "editor/files/file_result.h"
#include "editor/model/keypad_model.h"

namespace editor {

// Save with its export as one: the definition (.ckd at ckdPath, as SaveDefinitionFile writes
// it) and its download file (.hex at hexPath) are both written to temporary files first and
// replace the old ones only when both are complete, so the pair on disk always matches. A
// failure (a full disk, a read-only file) leaves both files as they were and says so; the
// download delay then goes to the loader's INI file as ExportDownloadFile does (its warnings
// in the result). The level-switch key slots are recomputed either way.
FileResult SaveDefinitionPair(TKeypadClass& model, const std::string& ckdPath,
                              const std::string& hexPath, const std::string& kavloIniPath);

}  // namespace editor
