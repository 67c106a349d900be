// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "editor/model/keypad_model.h"

namespace editor {

// The text printed on a key's label for one level: the macro's name, else the start of what
// it types (characters as they are, Enter as "⏎", Tab as "⇥", other control codes as "^X";
// delays, beeps and LED commands leave no trace), cut to maxChars with "…". A level key
// without a name reads "Shift" or "Toggle". UTF-8.
std::string KeyLabelText(const TKeypadClass& model, int key, int level, size_t maxChars);

// The same for a macro alone (the keypad's overview): its name, else the start of what it
// types; empty when it has neither.
std::string MacroText(const TMacroData& macro, size_t maxChars);

}  // namespace editor
