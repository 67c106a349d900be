// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "editor/app/definition_view.h"

namespace cli {

// A definition for show and diff: a .ckd, the text form, or a .hex download file read back
// key by key (told by the name's extension; the others by their contents).
editor::ViewRead ReadDefinitionInput(const std::string& path);

}  // namespace cli
