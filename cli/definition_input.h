// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "editor/app/definition_view.h"

namespace cli {

// A definition for show and diff: a .ckd, the text form, or a .hex download file read back
// key by key (told by the name's extension; the others by their contents).
editor::ViewRead ReadDefinitionInput(const std::string& path);

// The same for a command: its warnings on stderr, each naming the file, and added to
// warnings (for the JSON); a failure's message on stderr after "kavlo-cli COMMAND: ".
editor::ViewRead ReadDefinitionFor(const char* command, const std::string& path,
                                   std::vector<std::string>& warnings);

}  // namespace cli
