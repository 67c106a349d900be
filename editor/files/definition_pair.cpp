// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/definition_pair.h"

#include <filesystem>

#include "common/atomic_file.h"
#include "common/utf8_path.h"
#include "editor/files/definition_file.h"
#include "editor/files/definition_text.h"
#include "editor/files/download_file.h"

namespace editor {

namespace {

std::string NameOf(const std::string& path) {
    return common::Utf8String(common::Utf8Path(path).filename());
}

}  // namespace

FileResult SaveDefinitionPair(TKeypadClass& model, const std::string& ckdPath,
                              const std::string& hexPath, const std::string& kavloIniPath) {
    std::string definition;
    FileResult result;
    if (SavesAsText(ckdPath)) {
        // A definition kept in the text form stays in it.
        model.ComputeLevelSwitchSlots();
        definition = DefinitionToText(model.Content());
    } else {
        result = DefinitionFileText(model, ckdPath, definition);
        if (!result.Ok()) {
            return result;
        }
    }
    try {
        // The download file goes into place first: should the second rename fail, the
        // definition left beside it is the older one, which a save can still replace, and
        // never an old image beside a new definition.
        common::WriteFilesAtomically({{hexPath, DownloadFileText(model)}, {ckdPath, definition}});
    } catch (const common::FileError& e) {
        result.status = FileResult::kFailed;
        result.message = e.what();
        if (e.ReplacedBefore().empty()) {
            result.message +=
                ". Neither " + NameOf(ckdPath) + " nor " + NameOf(hexPath) + " was changed.";
        } else {
            result.message +=
                ". " + NameOf(hexPath) + " was replaced, " + NameOf(ckdPath) + " was not.";
        }
        return result;
    }
    result.warnings = StoreDownloadDelay(model, kavloIniPath);
    return result;
}

}  // namespace editor
