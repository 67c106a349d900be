// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"

#include <iostream>

namespace cli {

nlohmann::ordered_json JsonEnvelope(bool ok, const std::string& error,
                                    const std::vector<std::string>& warnings,
                                    const nlohmann::ordered_json& fields) {
    nlohmann::ordered_json json;
    json["ok"] = ok;
    json["error"] =
        ok || error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(error);
    if (!ok && error.empty()) {
        json["error"] = "the command failed";
    }
    json["warnings"] = warnings;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            if (key != "ok" && key != "error" && key != "warnings") {
                json[key] = value;
            }
        }
    }
    return json;
}

void PrintJson(const nlohmann::ordered_json& json) {
    std::cout << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n"
              << std::flush;
}

}  // namespace cli
