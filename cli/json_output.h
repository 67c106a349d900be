// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "loader/app/failure_kind.h"

namespace cli {

// What every command prints with --json: one object that opens with "ok", "error" (a sentence
// saying why it failed, null after a success), "errorKind" (loader::FailureKindName, null
// after a success) and "warnings" (sentences, possibly none), followed by the command's own
// fields.
nlohmann::ordered_json JsonEnvelope(bool ok, const std::string& error,
                                    const std::vector<std::string>& warnings,
                                    const nlohmann::ordered_json& fields = {},
                                    loader::FailureKind kind = loader::FailureKind::kNone);

// One line on stdout. Text that is not UTF-8 (8-bit log text, a title) becomes U+FFFD.
void PrintJson(const nlohmann::ordered_json& json);

// The exit status of a failure of that kind (kExitOk for kNone).
int ExitCode(loader::FailureKind kind);

// Ends a command that failed: "who: reason" on stderr and, with --json, the envelope with
// the command's fields. Returns the kind's exit status.
int ReportFailure(const CliOptions& options, const std::string& who, loader::FailureKind kind,
                  const std::string& reason, const std::vector<std::string>& warnings = {},
                  const nlohmann::ordered_json& fields = {});

}  // namespace cli
