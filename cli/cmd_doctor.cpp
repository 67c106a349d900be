// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "common/data_folder.h"
#include "loader/app/setup_check.h"
#include "loader/app/system_setup_probe.h"
#include "loader/link/hid_link.h"
#include "loader/link/port_inventory.h"
#include "loader/link/system_devices.h"

namespace cli {

namespace {

// Gathers what the checks need (data folder, ini path and its port settings, serial devices, HID
// keypads, platform), runs the checks through a system probe and prints one entry per result. The
// exit is kExitOk when no result Fails, whatever the warnings.
int RunDoctor(const CliOptions& options) {
    loader::SetupCheckInput input;
    input.dataFolder = common::DataFolder();
    // --ini wins; otherwise the ini name is appended to the data folder by plain string
    // concatenation.
    input.iniPath = options.ini.empty() ? input.dataFolder + common::kKavloIniName : options.ini;
    input.settings = loader::LoadPortSettings(input.iniPath);
    // --hid is applied after the settings are loaded, so it overrides what the ini holds.
    if (options.hid) {
        input.settings.bBrontelK = true;
    }
    loader::PortInventory inventory;
    input.serialDevices = inventory.SerialDevices();
    // Runs after both the device list and the settings are filled, since it takes the two
    // together.
    inventory.MapComPorts(input.serialDevices, input.settings.PortPaths);
    input.hidKeypads = inventory.HidKeypads(loader::kBrontelVendorId, loader::kBrontelProductId);
    input.windows = loader::SystemIsWindows();

    loader::SystemSetupProbe probe;
    const std::vector<loader::SetupCheckResult> results = loader::RunSetupChecks(probe, input);
    // Counted separately: failed decides the exit code and the JSON ok, while warned only shapes
    // the text summary.
    int failed = 0;
    int warned = 0;
    for (const loader::SetupCheckResult& r : results) {
        failed += r.Fails() ? 1 : 0;
        warned += r.warning ? 1 : 0;
    }

    if (options.json) {
        nlohmann::ordered_json checks = nlohmann::ordered_json::array();
        for (const loader::SetupCheckResult& r : results) {
            checks.push_back({{"check", r.check},
                              {"ok", r.ok},
                              {"level", r.ok        ? "ok"
                                        : r.warning ? "warn"
                                                    : "fail"},
                              {"text", r.text},
                              {"fix", r.fix}});
        }
        std::vector<std::string> warnings;
        std::string error;
        // Every result with its warning flag set becomes a line in warnings. The error holds just
        // the first failing line, and a result with its warning flag set never becomes the error.
        for (const loader::SetupCheckResult& r : results) {
            const std::string line =
                r.check + ": " + r.text + (r.fix.empty() ? "" : " (fix: " + r.fix + ")");
            if (r.warning) {
                warnings.push_back(line);
            } else if (r.Fails() && error.empty()) {
                error = line;
            }
        }
        PrintJson(JsonEnvelope(failed == 0, error, warnings, {{"checks", checks}}));
    } else {
        for (const loader::SetupCheckResult& r : results) {
            std::cout << (r.ok        ? "ok    "
                          : r.warning ? "WARN  "
                                      : "FAIL  ")
                      << r.check << ": " << r.text;
            if (!r.fix.empty()) {
                std::cout << "  ->  fix: " << r.fix;
            }
            std::cout << "\n";
        }
        // Suffix for the summary: warned 0 gives nothing, 1 gives ", 1 warning" and 3 gives ", 3
        // warnings".
        const std::string warnings =
            warned == 0 ? ""
                        : ", " + std::to_string(warned) + (warned == 1 ? " warning" : " warnings");
        // With 7 results, 1 failing and 2 warning, this prints "1 of 7 checks failed, 2 warnings."
        if (failed == 0 && warned == 0) {
            std::cout << "All " << results.size() << " checks passed.\n";
        } else if (failed == 0) {
            std::cout << "Nothing stops a download" << warnings
                      << " (WARN: what a user may need later).\n";
        } else {
            std::cout << failed << " of " << results.size() << " checks failed" << warnings
                      << ".\n";
        }
    }
    return failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace

void AddDoctorCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    commands
        .Add("doctor",
             "Check the set-up (group, device access, udev rule, ModemManager, HID "
             "library, data folder, Kavlo.ini): one line per check, FAIL (stops a "
             "download) or WARN (may be needed later) with its fix; exit 0 when "
             "nothing fails")
        .Run([&options, &exitCode] { exitCode = RunDoctor(options); });
}

}  // namespace cli
