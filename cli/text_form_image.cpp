// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/text_form_image.h"

#include "common/atomic_file.h"
#include "editor/app/definition_view.h"
#include "editor/files/definition_text.h"
#include "loader/files/device_file_reader.h"

namespace cli {

// Gives nullopt before reading when the extension names a device file, and when the file cannot be
// read or does not look like the text form. Otherwise it gives a result whose warnings each start
// with the quoted path.
std::optional<TextFormImage> CompileTextForm(const std::string& path) {
    if (loader::DeviceFileTypeOfPath(path) != loader::kFileNone) {
        return std::nullopt;
    }
    std::string contents;
    if (!common::ReadWholeFile(path, contents) || !editor::LooksLikeDefinitionText(contents)) {
        return std::nullopt;
    }
    TextFormImage compiled;
    const editor::ViewRead read = editor::ReadDefinitionView(path);
    for (const std::string& warning : read.warnings) {
        compiled.warnings.push_back("\"" + path + "\": " + warning);
    }
    // On a failed read only error is set and image stays empty, so callers must check Ok() first.
    if (!read.Ok()) {
        compiled.error = read.message;
        return compiled;
    }
    compiled.image = read.view.image;
    return compiled;
}

}  // namespace cli
