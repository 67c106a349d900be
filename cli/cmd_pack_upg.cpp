// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "common/atomic_file.h"
#include "common/file_read.h"
#include "loader/files/firmware_hex.h"
#include "loader/files/upgrade_file_writer.h"

namespace cli {

namespace {

// Adds the pack-upg command, which reads an Intel HEX firmware file, builds an upgrade file from
// it and a title, and writes that file. AddPackUpgCommand binds the command line into a shared
// PackArgs that the run callback reads later. RunPackUpg calls PackUpg and turns its outcome into
// an exit status and, with --json, a result envelope. PackUpg checks the title before it touches
// any file, so a bad title is reported as a usage failure and every later failure as a file
// failure.
struct PackArgs {
    std::string firmware;
    std::string title;
    std::string output;
};

// The reason it failed, or nothing; kind says which kind of failure.
std::optional<std::string> PackUpg(const PackArgs& args, size_t& written,
                                   loader::FailureKind& kind) {
    if (auto problem = loader::UpgradeTitleProblem(args.title)) {
        kind = loader::FailureKind::kUsage;
        return *problem;
    }
    // From here on every failure is a file failure. kind is set before the early returns so each
    // of them carries it, and it is set to kNone only on success.
    kind = loader::FailureKind::kFile;
    std::string text;
    if (std::string problem = common::UserFileProblem(args.firmware); !problem.empty()) {
        return problem;
    }
    if (!common::ReadWholeFile(args.firmware, text)) {
        return "Cannot read \"" + args.firmware + "\"";
    }
    auto firmware = std::make_unique<loader::FirmwareImage>();
    std::string error;
    if (!loader::ParseFirmwareHex(text, *firmware, error)) {
        return "\"" + args.firmware + "\" " + error;
    }
    // Only std::system_error is caught here, and its what() text becomes the problem.
    try {
        const std::string upgrade = loader::BuildUpgradeFile(*firmware, args.title);
        common::WriteFileAtomically(args.output, upgrade);
        // written is set only after the write returns, so on failure it keeps the caller's value,
        // which is 0 in RunPackUpg.
        written = upgrade.size();
    } catch (const std::system_error& e) {
        return std::string(e.what());
    }
    kind = loader::FailureKind::kNone;
    return std::nullopt;
}

int RunPackUpg(const PackArgs& args, const CliOptions& options) {
    size_t written = 0;
    loader::FailureKind kind = loader::FailureKind::kNone;
    const std::optional<std::string> problem = PackUpg(args, written, kind);
    // The fields are built before the outcome is checked, so a failure report also carries the
    // output path and a length of 0.
    const nlohmann::ordered_json fields = {{"upg", args.output}, {"length", written}};
    if (problem) {
        return ReportFailure(options, "kavlo-cli pack-upg", kind, *problem, {}, fields);
    }
    if (options.json) {
        PrintJson(JsonEnvelope(true, "", {}, fields));
    }
    return kExitOk;
}

}  // namespace

void AddPackUpgCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // Shared so the parsed values outlive this function: the callback holds the pointer and reads
    // them when the command runs.
    auto args = std::make_shared<PackArgs>();
    Command cmd = commands.Add(
        "pack-upg", "Build a firmware upgrade file (.upg) from an Intel HEX firmware image");
    cmd.Argument("FIRMWARE", args->firmware, "Intel HEX firmware, data from 0x1000 to 0xF9FF");
    cmd.RequiredOption("--title", args->title, "Title line of the upgrade file");
    cmd.RequiredOption("-o,--output", args->output, "The upgrade file to write");
    cmd.Run([args, &options, &exitCode] { exitCode = RunPackUpg(*args, options); });
}

}  // namespace cli
