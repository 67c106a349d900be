#include <cerrno>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "common/clock.h"
#include "common/data_folder.h"
#include "loader/link/device_search_ports.h"
#include "loader/link/hid_hidapi_backend.h"
#include "loader/link/port_open_error.h"
#include "loader/link/serial_port_posix.h"

namespace cli {

namespace {

std::string IniPath(const CliOptions& options) {
    return options.ini.empty() ? common::DataFolder() + common::kKavloIniName : options.ini;
}

// Absence is the normal case and needs no explanation; anything else does.
std::string ProbeErrorText(const loader::ComPortState& state) {
    if (state.available || state.error == 0 || state.error == ENOENT) {
        return {};
    }
    return loader::PortErrorText(state.error);
}

int RunPorts(const CliOptions& options) {
    const loader::PortSettings settings = loader::LoadPortSettings(IniPath(options));
    loader::PosixSerialPort port;
    const std::vector<loader::ComPortState> states = loader::SurveyComPorts(port, settings);

    common::SystemClock clock;
    loader::HidapiBackend backend;
    loader::HidLink hid(backend, clock);
    hid.FindHidDevice();
    const loader::HidFindStatus hidStatus = hid.LastFindStatus();

    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const loader::ComPortState& state : states) {
            nlohmann::ordered_json entry = {
                {"com", state.comPort}, {"path", state.path}, {"available", state.available}};
            if (const std::string error = ProbeErrorText(state); !error.empty()) {
                entry["error"] = error;
            }
            list.push_back(entry);
        }
        nlohmann::ordered_json hidEntry = {{"status", loader::HidFindStatusName(hidStatus)}};
        if (!hid.DevicePath().empty()) {
            hidEntry["path"] = hid.DevicePath();
        }
        std::cout << nlohmann::ordered_json{{"ports", list}, {"hid", hidEntry}}.dump() << "\n";
        return kExitOk;
    }

    for (const loader::ComPortState& state : states) {
        const std::string name = "COM" + std::to_string(state.comPort);
        std::string line = name + std::string(7 - name.size(), ' ') + state.path;
        line += std::string(line.size() < 28 ? 28 - line.size() : 1, ' ');
        line += state.available ? "available" : "not available";
        if (const std::string error = ProbeErrorText(state); !error.empty()) {
            line += " (" + error + ")";
        }
        std::cout << line << "\n";
    }
    std::cout << "USB HID: Brontel-K " << loader::HidFindStatusName(hidStatus);
    if (!hid.DevicePath().empty()) {
        std::cout << " at " << hid.DevicePath();
    }
    if (hidStatus == loader::HidFindStatus::kPermissionDenied) {
        std::cout << " (install the udev rule, see udev/README.md)";
    } else if (hidStatus == loader::HidFindStatus::kNoLibrary) {
        std::cout << " (" << loader::HidapiBackend::kDefaultLibrary << " is not installed)";
    }
    std::cout << "\n";
    return kExitOk;
}

}  // namespace

void AddPortsCommand(CLI::App& app, const CliOptions& options, int& exitCode) {
    CLI::App* ports = app.add_subcommand("ports",
                                         "List COM1 to COM16 with their device paths and whether "
                                         "each opens, and the USB HID device");
    ports->callback([&options, &exitCode] { exitCode = RunPorts(options); });
}

}  // namespace cli
