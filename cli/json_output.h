// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cli {

// What every command prints with --json: one object that opens with "ok", "error" (a sentence
// saying why it failed, null after a success) and "warnings" (sentences, possibly none),
// followed by the command's own fields.
nlohmann::ordered_json JsonEnvelope(bool ok, const std::string& error,
                                    const std::vector<std::string>& warnings,
                                    const nlohmann::ordered_json& fields = {});

// One line on stdout. Text that is not UTF-8 (8-bit log text, a title) becomes U+FFFD.
void PrintJson(const nlohmann::ordered_json& json);

}  // namespace cli
