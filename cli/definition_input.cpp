// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/definition_input.h"

#include <filesystem>
#include <iostream>

#include "common/text_util.h"
#include "common/utf8_path.h"
#include "editor/files/definition_image.h"
#include "loader/files/hex_file_reader.h"

namespace cli {

namespace {

// Only the extension decides, compared without case, so "KEYS.HEX" counts; any other name goes to
// ReadDefinitionView, whatever its contents.
bool IsDownloadFile(const std::string& path) {
    return common::EqualsNoCase(common::Utf8String(common::Utf8Path(path).extension()), ".hex");
}

}  // namespace

editor::ViewRead ReadDefinitionInput(const std::string& path) {
    if (!IsDownloadFile(path)) {
        return editor::ReadDefinitionView(path);
    }
    editor::ViewRead read;
    loader::UserImage image;
    std::string problem;
    // ReadHexFile may leave problem empty; the message then falls back to the result's number.
    const loader::HexReadResult result = loader::ReadHexFile(path, image, &problem);
    if (result != loader::HexReadResult::kOk) {
        read.message = "Cannot read \"" + path + "\": " +
                       (problem.empty() ? "it is no download file that can be read (error " +
                                              std::to_string(static_cast<int>(result)) + ")"
                                        : problem);
        return read;
    }
    // Only the image's first length bytes are copied; the same bytes are both decoded and kept as
    // view.image.
    const std::vector<uint8_t> bytes(image.data.begin(), image.data.begin() + image.length);
    editor::ImageDefinition decoded = editor::DefinitionFromImage(bytes);
    if (!decoded.Ok()) {
        read.message = "Cannot show \"" + path + "\" key by key: " + decoded.problem;
        return read;
    }
    // The view is filled only on success; each failure above returns with just message set.
    read.view.path = path;
    read.view.fromImage = true;
    read.view.content = decoded.content;
    read.view.image = bytes;
    return read;
}

editor::ViewRead ReadDefinitionFor(const char* command, const std::string& path,
                                   std::vector<std::string>& warnings) {
    // Warnings are printed and collected even when the read failed, and before its failure
    // message.
    editor::ViewRead read = ReadDefinitionInput(path);
    for (const std::string& warning : read.warnings) {
        std::cerr << "kavlo-cli: warning: \"" << path << "\": " << warning << "\n";
        // The JSON's copy names the file but drops the "kavlo-cli: warning:" prefix that stderr
        // gets.
        warnings.push_back("\"" + path + "\": " + warning);
    }
    if (!read.Ok()) {
        std::cerr << "kavlo-cli " << command << ": " << read.message << "\n";
    }
    return read;
}

}  // namespace cli
