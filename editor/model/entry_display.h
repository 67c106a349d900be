// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// The macro grid's text for one entry: readable names (text view) or "0x.." (hex view).
// Empty slots (negative values) give " ".
std::string EntryDisplayText(int32_t entry, bool viewInHex);

}  // namespace editor
