// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/definition_input.h"
#include "cli/definition_json.h"
#include "cli/json_output.h"
#include "editor/app/definition_view.h"
#include "editor/files/definition_text.h"

namespace cli {

namespace {

// Adds the show command, which reads a definition through ReadDefinitionFor and prints it in one
// of three forms. --json takes precedence over --text. Otherwise --text writes the text form that
// compile reads back, and the default writes ShowText's readable view. A read failure is reported
// as a file failure, together with the warnings gathered while reading. On success those warnings
// go out only in the JSON envelope.
struct ShowRequest {
    std::string file;
    bool text = false;
};

int RunShow(const ShowRequest& request, const CliOptions& options) {
    const bool json = options.json;
    std::vector<std::string> warnings;
    const editor::ViewRead read = ReadDefinitionFor("show", request.file, warnings);
    if (!read.Ok()) {
        return ReportFailure(options, "kavlo-cli show", loader::FailureKind::kFile, read.message,
                             warnings);
    }
    if (json) {
        PrintJson(JsonEnvelope(true, "", warnings, DefinitionJson(read.view)));
    } else if (request.text) {
        // The second argument is true only when the view was not read from an image.
        std::cout << editor::DefinitionToText(read.view.content, !read.view.fromImage);
    } else {
        std::cout << editor::ShowText(read.view);
    }
    return kExitOk;
}

}  // namespace

void AddShowCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // Shared so the parsed values outlive this function; the callback reads them when the command
    // runs.
    auto request = std::make_shared<ShowRequest>();
    Command cmd = commands.Add(
        "show",
        "Show a definition (.ckd, its text form, or a .hex download file read back) as a "
        "person reads it: the global properties, then each key and level that holds anything, "
        "in the macro notation (Hello{Enter}{Delay 200 ms}{Beep 3}{LED on}{80h}). With --text, "
        "the text form that `compile` reads back; with --json, the same as data. Exit 0 when "
        "shown, 3 when the file cannot be read. For git: git config diff.ckd.textconv "
        "\"kavlo-cli show\" and the line \"*.ckd diff=ckd\" in .gitattributes");
    cmd.Argument("FILE", request->file, "The definition: .ckd, text form or .hex");
    cmd.Flag("--text", request->text,
             "Write the text form (brontel-keypad-text 1), which compile and the editor "
             "read back exactly");
    cmd.Run([request, &options, &exitCode] { exitCode = RunShow(*request, options); });
}

}  // namespace cli
