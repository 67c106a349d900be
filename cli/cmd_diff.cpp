// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/definition_input.h"
#include "cli/definition_json.h"
#include "cli/json_output.h"
#include "editor/app/definition_diff.h"

namespace cli {

namespace {

// The two definition paths, given as arguments A and B.
struct DiffRequest {
    std::string a;
    std::string b;
};

// Reads A, then B, compares them and prints either the text diff or a JSON envelope. It returns
// kExitOk when the images are the same, kExitFailed when they differ and kExitUsage when either
// definition cannot be read, so 1 keeps meaning only a difference.
int RunDiff(const DiffRequest& request, const CliOptions& options) {
    const bool json = options.json;
    std::vector<std::string> warnings;
    const editor::ViewRead a = ReadDefinitionFor("diff", request.a, warnings);
    // B is read only when A was read, so a bad A reports one failure; the loop below returns at A
    // before it looks at the empty B.
    const editor::ViewRead b =
        a.Ok() ? ReadDefinitionFor("diff", request.b, warnings) : editor::ViewRead{};
    for (const editor::ViewRead* read : {&a, &b}) {
        if (!read->Ok()) {
            // 1 says "they differ": a file that cannot be read keeps diff's 2.
            ReportFailure(options, "kavlo-cli diff", loader::FailureKind::kFile, read->message,
                          warnings);
            return kExitUsage;
        }
    }
    const editor::DefinitionDiff diff = editor::CompareDefinitions(a.view, b.view);
    if (json) {
        // "ok": the comparison was made; whether the images are the same is imagesSame.
        PrintJson(JsonEnvelope(true, "", warnings, DiffJson(a.view, b.view, diff)));
    } else {
        std::cout << editor::DiffText(a.view, b.view, diff);
    }
    return diff.imagesSame ? kExitOk : kExitFailed;
}

}  // namespace

void AddDiffCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // Shared with the Run callback, which outlives this function; the Argument calls are given its
    // fields by reference.
    auto request = std::make_shared<DiffRequest>();
    Command cmd = commands.Add(
        "diff",
        "Compare two definitions (any mix of .ckd, text form and .hex) key by key and level by "
        "level: what changed, in the macro notation, and the changed properties. Exit 0 when "
        "their images are the same, 1 when they differ, 2 on an error");
    cmd.Argument("A", request->a, "The first definition");
    cmd.Argument("B", request->b, "The second definition");
    cmd.Run([request, &options, &exitCode] { exitCode = RunDiff(*request, options); });
}

}  // namespace cli
