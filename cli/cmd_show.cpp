// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "cli/definition_input.h"
#include "cli/definition_json.h"
#include "editor/app/definition_view.h"
#include "editor/files/definition_text.h"

namespace cli {

namespace {

struct ShowRequest {
    std::string file;
    bool text = false;
};

int RunShow(const ShowRequest& request, bool json) {
    const editor::ViewRead read = ReadDefinitionInput(request.file);
    for (const std::string& warning : read.warnings) {
        std::cerr << "kavlo-cli: warning: \"" << request.file << "\": " << warning << "\n";
    }
    if (!read.Ok()) {
        std::cerr << "kavlo-cli show: " << read.message << "\n";
        if (json) {
            std::cout << nlohmann::json{{"ok", false}, {"error", read.message}}.dump(
                             -1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << "\n";
        }
        return kExitFailed;
    }
    if (json) {
        std::cout << DefinitionJson(read.view).dump(2, ' ', false,
                                                    nlohmann::json::error_handler_t::replace)
                  << "\n";
    } else if (request.text) {
        std::cout << editor::DefinitionToText(read.view.content);
    } else {
        std::cout << editor::ShowText(read.view);
    }
    return kExitOk;
}

}  // namespace

void AddShowCommand(CLI::App& app, const CliOptions& options, int& exitCode) {
    auto request = std::make_shared<ShowRequest>();
    CLI::App* cmd = app.add_subcommand(
        "show",
        "Show a definition (.ckd, its text form, or a .hex download file read back) as a "
        "person reads it: the global properties, then each key and level that holds anything, "
        "in the macro notation (Hello{Enter}{Delay 200 ms}{Beep 3}{LED on}{80h}). With --text, "
        "the text form that `compile` reads back; with --json, the same as data. Exit 0 when "
        "shown, 1 when the file cannot be read. For git: git config diff.ckd.textconv "
        "\"kavlo-cli show\" and the line \"*.ckd diff=ckd\" in .gitattributes");
    cmd->add_option("FILE", request->file, "The definition: .ckd, text form or .hex")->required();
    cmd->add_flag("--text", request->text,
                  "Write the text form (brontel-keypad-text 1), which compile and the editor "
                  "read back exactly");
    cmd->callback([request, &options, &exitCode] { exitCode = RunShow(*request, options.json); });
}

}  // namespace cli
