// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "common/atomic_file.h"
#include "loader/files/firmware_hex.h"
#include "loader/files/upgrade_file_writer.h"

namespace cli {

namespace {

struct PackArgs {
    std::string firmware;
    std::string title;
    std::string output;
};

int RunPackUpg(const PackArgs& args) {
    if (auto problem = loader::UpgradeTitleProblem(args.title)) {
        std::cerr << "kavlo-cli pack-upg: " << *problem << "\n";
        return kExitUsage;
    }
    std::string text;
    if (!common::ReadWholeFile(args.firmware, text)) {
        std::cerr << "kavlo-cli pack-upg: cannot read \"" << args.firmware << "\"\n";
        return kExitFailed;
    }
    auto firmware = std::make_unique<loader::FirmwareImage>();
    std::string error;
    if (!loader::ParseFirmwareHex(text, *firmware, error)) {
        std::cerr << "kavlo-cli pack-upg: \"" << args.firmware << "\" " << error << "\n";
        return kExitFailed;
    }
    try {
        common::WriteFileAtomically(args.output, loader::BuildUpgradeFile(*firmware, args.title));
    } catch (const std::system_error& e) {
        std::cerr << "kavlo-cli pack-upg: " << e.what() << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

void AddPackUpgCommand(CLI::App& app, const CliOptions& /*options*/, int& exitCode) {
    auto args = std::make_shared<PackArgs>();
    CLI::App* cmd = app.add_subcommand(
        "pack-upg", "Build a firmware upgrade file (.upg) from an Intel HEX firmware image");
    cmd->add_option("FIRMWARE", args->firmware, "Intel HEX firmware, data from 0x1000 to 0xF9FF")
        ->required();
    cmd->add_option("--title", args->title, "Title line of the upgrade file")->required();
    cmd->add_option("-o,--output", args->output, "The upgrade file to write")->required();
    cmd->callback([args, &exitCode] { exitCode = RunPackUpg(*args); });
}

}  // namespace cli
