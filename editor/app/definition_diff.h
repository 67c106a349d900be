// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "editor/app/definition_view.h"

namespace editor {

// One thing that differs between two definitions.
struct Difference {
    enum Kind { kProperty, kKeyType, kMacro, kName, kAutoRepeat };
    Kind kind = kProperty;
    std::string property;  // kProperty: the text form's name ("baud-rate")
    int key = -1;          // 0 to 23 for the others
    int level = -1;        // 0 or 1 for kMacro, kName, kAutoRepeat
    std::string a;         // as a person reads it, in the notation for macros
    std::string b;
    std::string where;  // "Baud rate", "Key 3", "Key 3, level 1"
    std::string what;   // "type", "macro", "name", "auto-repeat"; empty for properties
};

struct DefinitionDiff {
    std::vector<Difference> differences;
    bool imagesSame = true;
};

// Key by key and level by level. What a side read from a download file cannot know (names,
// the download delay) is not compared when either side is one.
DefinitionDiff CompareDefinitions(const DefinitionView& a, const DefinitionView& b);

// The differences as lines a person reads ("Key 3, level 1: Hello -> Bye"), then whether the
// images are the same.
std::string DiffText(const DefinitionView& a, const DefinitionView& b, const DefinitionDiff& diff);

}  // namespace editor
