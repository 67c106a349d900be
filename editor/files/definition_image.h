// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/keypad_content.h"

namespace editor {

// A definition read back from a user definition image, key by key. The image holds no names
// and no download delay (the result keeps their defaults), halves the character pacing, and
// keeps only the first and the last of three or more level-switch keys of one kind.
struct ImageDefinition {
    TKeypadContent content;
    std::string problem;  // where the image leaves its layout; empty when it was read
    bool Ok() const { return problem.empty(); }
};

// Reads an image as the editor exports it (its records open with the command prefix) or as
// the loader converts a .ckd (records open with 64, the prefix at offset 15).
ImageDefinition DefinitionFromImage(const std::vector<uint8_t>& image);

}  // namespace editor
