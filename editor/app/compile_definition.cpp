// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/compile_definition.h"

#include <cerrno>

#include "common/atomic_file.h"
#include "editor/app/editor_document.h"
#include "editor/files/definition_file.h"
#include "editor/files/definition_pair.h"
#include "editor/files/download_file.h"

namespace editor {

namespace {

CompileOutcome Outcome(CompileOutcome::Status status, std::string message) {
    CompileOutcome outcome;
    outcome.status = status;
    outcome.message = std::move(message);
    return outcome;
}

void AddWarnings(CompileOutcome& outcome, const std::string& path, const FileResult& result) {
    const std::string prefix = "\"" + path + "\": ";
    auto add = [&](const std::string& text) {
        std::string& line = outcome.warnings.emplace_back();
        line.reserve(prefix.size() + text.size());
        line.append(prefix).append(text);
    };
    outcome.warnings.reserve(result.warnings.size() + result.notes.size());
    for (const std::string& w : result.warnings) {
        add(w);
    }
    // The editor's Open cuts a long macro without a word; a script should hear of it.
    for (const std::string& n : result.notes) {
        add(n);
    }
}

}  // namespace

CompileOutcome CompileDefinition(const CompileRequest& request) {
    const std::string hexPath =
        request.output.empty() ? DownloadPathFor(request.input) : request.output;
    // A download file written over the definition (an input not named .ckd, or -o naming it)
    // would destroy the only source.
    if (ReplacesDefinition(hexPath, request.input)) {
        return Outcome(CompileOutcome::kBadArguments,
                       "the download file \"" + hexPath + "\" would replace the definition");
    }
    if (!request.saveCkd.empty() && ReplacesDefinition(hexPath, request.saveCkd)) {
        return Outcome(CompileOutcome::kBadArguments,
                       "--save-ckd and the download file name the same file \"" + hexPath + "\"");
    }

    TKeypadClass model;
    EditorDocument document(model);
    FileResult loaded = document.Open(request.input);
    if (loaded.status == FileResult::kNotFound) {
        return Outcome(CompileOutcome::kFailed,
                       common::FileErrorMessage("Cannot read", request.input, ENOENT));
    }
    if (!loaded.Ok()) {
        return Outcome(CompileOutcome::kFailed, loaded.message);
    }
    CompileOutcome outcome;
    AddWarnings(outcome, request.input, loaded);

    // With --save-ckd the definition and its download file are one pair: both or neither.
    FileResult written;
    if (!request.saveCkd.empty()) {
        written = SaveDefinitionPair(model, request.saveCkd, hexPath, std::string());
    } else {
        model.ComputeLevelSwitchSlots();
        written = ExportDownloadFile(model, hexPath, std::string());
    }
    if (!written.Ok()) {
        return Outcome(CompileOutcome::kFailed, written.message);
    }
    outcome.hexPath = hexPath;
    outcome.length = BuildUserImage(model).size();
    return outcome;
}

}  // namespace editor
