// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json_output.h"

#include <iostream>

namespace cli {

nlohmann::ordered_json JsonEnvelope(bool ok, const std::string& error,
                                    const std::vector<std::string>& warnings,
                                    const nlohmann::ordered_json& fields,
                                    loader::FailureKind kind) {
    nlohmann::ordered_json json;
    json["ok"] = ok;
    // A success always gets null here even when a message was passed; a failure with an empty
    // message gets a fixed sentence just below.
    json["error"] =
        ok || error.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(error);
    if (!ok && error.empty()) {
        json["error"] = "the command failed";
    }
    if (ok) {
        json["errorKind"] = nullptr;
    } else {
        // A failure reported with kind kNone is named as kFailed, so errorKind is never null when
        // ok is false.
        json["errorKind"] = loader::FailureKindName(
            kind == loader::FailureKind::kNone ? loader::FailureKind::kFailed : kind);
    }
    json["warnings"] = warnings;
    // ordered_json keeps insertion order, so the command's fields follow the four envelope keys; a
    // field with one of their names is dropped rather than overwriting them. Fields that are not
    // an object, as the default null, add nothing.
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) {
            if (key != "ok" && key != "error" && key != "errorKind" && key != "warnings") {
                json[key] = value;
            }
        }
    }
    return json;
}

void PrintJson(const nlohmann::ordered_json& json) {
    // Indent -1 gives one line; ensure_ascii false keeps UTF-8 as is, and the replace handler
    // turns bytes that are not UTF-8 into U+FFFD instead of throwing.
    std::cout << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n"
              << std::flush;
}

int ExitCode(loader::FailureKind kind) {
    using loader::FailureKind;
    // Several kinds share a status: the port kinds give kExitPort, the keypad-finding kinds
    // kExitNoKeypad, a refusal or a cancel kExitNotSent.
    switch (kind) {
        case FailureKind::kNone:
            return kExitOk;
        case FailureKind::kUsage:
            return kExitUsage;
        case FailureKind::kFile:
            return kExitFile;
        case FailureKind::kPortMissing:
        case FailureKind::kPortBusy:
        case FailureKind::kPermission:
            return kExitPort;
        case FailureKind::kNoKeypad:
        case FailureKind::kSeveralKeypads:
        case FailureKind::kIdentification:
            return kExitNoKeypad;
        case FailureKind::kRefusedByCheck:
        case FailureKind::kCancelled:
            return kExitNotSent;
        case FailureKind::kTransfer:
            return kExitTransfer;
        case FailureKind::kInterrupted:
            return kExitInterrupted;
        case FailureKind::kUnitsFailed:
        case FailureKind::kFailed:
            return kExitFailed;
    }
    // Reached only for a value that matches no enumerator.
    return kExitFailed;
}

int ReportFailure(const CliOptions& options, const std::string& who, loader::FailureKind kind,
                  const std::string& reason, const std::vector<std::string>& warnings,
                  const nlohmann::ordered_json& fields) {
    // stderr gets the line whether or not --json is set; the JSON follows on stdout only with
    // --json.
    std::cerr << who << ": " << (reason.empty() ? "the command failed" : reason) << "\n"
              << std::flush;
    if (options.json) {
        PrintJson(JsonEnvelope(false, reason, warnings, fields, kind));
    }
    return ExitCode(kind);
}

}  // namespace cli
