// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "cli/definition_input.h"
#include "cli/definition_json.h"
#include "editor/app/definition_diff.h"

namespace cli {

namespace {

struct DiffRequest {
    std::string a;
    std::string b;
};

int RunDiff(const DiffRequest& request, bool json) {
    const editor::ViewRead a = ReadDefinitionInput(request.a);
    const editor::ViewRead b = a.Ok() ? ReadDefinitionInput(request.b) : editor::ViewRead{};
    for (const editor::ViewRead* read : {&a, &b}) {
        if (!read->Ok()) {
            std::cerr << "kavlo-cli diff: " << read->message << "\n";
            if (json) {
                std::cout << nlohmann::json{{"ok", false}, {"error", read->message}}.dump(
                                 -1, ' ', false, nlohmann::json::error_handler_t::replace)
                          << "\n";
            }
            return kExitUsage;
        }
    }
    const editor::DefinitionDiff diff = editor::CompareDefinitions(a.view, b.view);
    if (json) {
        std::cout << DiffJson(a.view, b.view, diff)
                         .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    } else {
        std::cout << editor::DiffText(a.view, b.view, diff);
    }
    return diff.imagesSame ? kExitOk : kExitFailed;
}

}  // namespace

void AddDiffCommand(CLI::App& app, const CliOptions& options, int& exitCode) {
    auto request = std::make_shared<DiffRequest>();
    CLI::App* cmd = app.add_subcommand(
        "diff",
        "Compare two definitions (any mix of .ckd, text form and .hex) key by key and level by "
        "level: what changed, in the macro notation, and the changed properties. Exit 0 when "
        "their images are the same, 1 when they differ, 2 on an error");
    cmd->add_option("A", request->a, "The first definition")->required();
    cmd->add_option("B", request->b, "The second definition")->required();
    cmd->callback([request, &options, &exitCode] { exitCode = RunDiff(*request, options.json); });
}

}  // namespace cli
