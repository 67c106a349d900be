// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

namespace editor {

// The text the About box shows after "Version ": the first three parts of the program's
// four-part file version ("6.0.0.0" gives "6.0.0"), "NA" when there is none.
std::string FormatOurVersion(const std::optional<std::string>& fileVersion);

// The same for the version compiled into this program.
std::string GetOurVersion();

}  // namespace editor
