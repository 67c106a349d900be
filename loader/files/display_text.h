// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace loader {

// A display text as a ROM file writes it: between two '%' characters so that its blanks
// count, a doubled "%%" standing for one '%'. A value not starting with '%' is empty; without
// a closing '%' the text ends one character before the end of the value.
std::string DisplayText(std::string_view value);

inline constexpr int kDisplayFieldSize = 32;

// Fills a two-line display field: 32 spaces, then at most 32 characters of line1 + line2.
void FillDisplayField(std::span<uint8_t, kDisplayFieldSize> field, std::string_view line1,
                      std::string_view line2);

}  // namespace loader
