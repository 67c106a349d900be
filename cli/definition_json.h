// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

#include "editor/app/definition_diff.h"
#include "editor/app/definition_view.h"

namespace cli {

// A definition as data: the properties, then the keys that hold anything, with each level's
// macro in the notation and as entries.
nlohmann::ordered_json DefinitionJson(const editor::DefinitionView& view);

// The differences of two definitions as data.
nlohmann::ordered_json DiffJson(const editor::DefinitionView& a, const editor::DefinitionView& b,
                                const editor::DefinitionDiff& diff);

}  // namespace cli
