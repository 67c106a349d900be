// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "common/data_folder.h"
#include "loader/app/setup_check.h"
#include "loader/app/system_setup_probe.h"
#include "loader/link/hid_link.h"
#include "loader/link/port_inventory.h"

namespace cli {

namespace {

int RunDoctor(const CliOptions& options) {
    loader::SetupCheckInput input;
    input.dataFolder = common::DataFolder();
    input.iniPath = options.ini.empty() ? input.dataFolder + common::kKavloIniName : options.ini;
    input.settings = loader::LoadPortSettings(input.iniPath);
    if (options.hid) {
        input.settings.bBrontelK = true;
    }
    loader::PortInventory inventory;
    input.serialDevices = inventory.SerialDevices();
    inventory.MapComPorts(input.serialDevices, input.settings.PortPaths);
    input.hidKeypads = inventory.HidKeypads(loader::kBrontelVendorId, loader::kBrontelProductId);

    loader::SystemSetupProbe probe;
    const std::vector<loader::SetupCheckResult> results = loader::RunSetupChecks(probe, input);
    int failed = 0;
    for (const loader::SetupCheckResult& r : results) {
        failed += r.ok ? 0 : 1;
    }

    if (options.json) {
        nlohmann::ordered_json checks = nlohmann::ordered_json::array();
        for (const loader::SetupCheckResult& r : results) {
            checks.push_back({{"check", r.check}, {"ok", r.ok}, {"text", r.text}, {"fix", r.fix}});
        }
        std::cout << nlohmann::ordered_json{{"ok", failed == 0}, {"checks", checks}}.dump(
                         -1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << "\n";
    } else {
        for (const loader::SetupCheckResult& r : results) {
            std::cout << (r.ok ? "ok    " : "FAIL  ") << r.check << ": " << r.text;
            if (!r.fix.empty()) {
                std::cout << "  ->  fix: " << r.fix;
            }
            std::cout << "\n";
        }
        if (failed == 0) {
            std::cout << "All " << results.size() << " checks passed.\n";
        } else {
            std::cout << failed << " of " << results.size() << " checks failed.\n";
        }
    }
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

void AddDoctorCommand(CLI::App& app, const CliOptions& options, int& exitCode) {
    app.add_subcommand("doctor",
                       "Check the set-up (group, device access, udev rule, ModemManager, HID "
                       "library, data folder, Kavlo.ini): one line per check with its fix; "
                       "exit 0 when all pass")
        ->callback([&options, &exitCode] { exitCode = RunDoctor(options); });
}

}  // namespace cli
