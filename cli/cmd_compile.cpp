// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "editor/app/compile_definition.h"

namespace cli {

namespace {

// Runs one compile and turns its outcome into the command's output and exit status: all warnings
// to standard error first, then either the failure report or the hex path and its length.
int RunCompile(const editor::CompileRequest& request, bool json, const Command& cmd) {
    const editor::CompileOutcome outcome = editor::CompileDefinition(request);
    // All warnings in one write: a file can bring tens of thousands of them.
    constexpr std::string_view kPrefix = "kavlo-cli: warning: ";
    // The exact size is summed first so that the string is allocated once; each warning takes the
    // prefix, its own text and a newline.
    size_t size = 0;
    for (const std::string& warning : outcome.warnings) {
        size += kPrefix.size() + warning.size() + 1;
    }
    std::string warnings;
    warnings.reserve(size);
    for (const std::string& warning : outcome.warnings) {
        warnings.append(kPrefix).append(warning).push_back('\n');
    }
    std::cerr.write(warnings.data(), static_cast<std::streamsize>(warnings.size()));
    if (outcome.status != editor::CompileOutcome::kOk) {
        // A usage error shows the usage first: the reason is the last line either way.
        if (outcome.status == editor::CompileOutcome::kBadArguments) {
            std::cerr << cmd.Help();
        }
        // A fresh CliOptions that carries only json, so ReportFailure sees none of the run's other
        // options.
        CliOptions options;
        options.json = json;
        // kBadArguments exits as a usage error; every other failure status as a file error.
        return ReportFailure(options, "kavlo-cli compile",
                             outcome.status == editor::CompileOutcome::kBadArguments
                                 ? loader::FailureKind::kUsage
                                 : loader::FailureKind::kFile,
                             outcome.message, outcome.warnings);
    }
    if (json) {
        PrintJson(JsonEnvelope(true, "", outcome.warnings,
                               {{"hex", outcome.hexPath}, {"length", outcome.length}}));
    } else {
        // One line: the written path and its length in bytes.
        std::cout << outcome.hexPath << ": " << outcome.length << " bytes\n";
    }
    return kExitOk;
}

}  // namespace

void AddCompileCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // Shared with the Run lambda: the parser fills the fields while it reads the command line and
    // the lambda reads them later, so the request must outlive this function.
    auto request = std::make_shared<editor::CompileRequest>();
    Command cmd = commands.Add(
        "compile",
        "Write the download file (.hex) of a definition (.ckd) as the editor's Save does");
    cmd.Argument("DEFS", request->input, "The definition file (.ckd)");
    cmd.Option("-o,--output", request->output,
               "The download file (default: DEFS with \"hex\" for its last three characters)");
    cmd.Option("--save-ckd", request->saveCkd,
               "Also write the definition back to this file, as the editor's Save writes it");
    // options and exitCode are taken by reference, so the caller keeps both alive until the
    // command runs; cmd is copied for its Help.
    cmd.Run([request, &options, &exitCode, cmd] {
        exitCode = RunCompile(*request, options.json, cmd);
    });
}

}  // namespace cli
