// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/unit_station.h"

#include <csignal>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/port_option.h"
#include "loader/app/port_selection.h"
#include "loader/link/com_port_path.h"
#include "loader/link/device_protocol.h"
#include "loader/link/port_inventory.h"
#include "loader/link/serial_transport.h"

namespace cli {

namespace {

volatile std::sig_atomic_t stopRequested = 0;
struct sigaction previousAction {};

void OnInterrupt(int signal) {
    if (stopRequested != 0) {
        // Asked twice: stop now, releasing the port as any interrupt does.
        sigaction(signal, &previousAction, nullptr);
        std::raise(signal);
        return;
    }
    stopRequested = 1;
}

std::string Letter(uint8_t letter) {
    return letter == 0 ? "" : std::string(1, char(letter));
}

}  // namespace

CliUnitStation::CliUnitStation(loader::LoaderCommands& commands, loader::SerialPort& port,
                               common::Clock& clock, const CliOptions& options,
                               std::optional<std::string> choice, std::ostream* log)
    : commands_(commands),
      port_(port),
      clock_(clock),
      options_(options),
      choice_(std::move(choice)),
      log_(log) {}

void CliUnitStation::CatchInterrupt() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousAction);
}

loader::PortSettings CliUnitStation::Settings() {
    CliOptions options = options_;
    if (!path_.empty()) {
        options.port = path_;
    }
    commands_.SetSettingsOverride(PortOverrides(options));
    commands_.LoadPortSettings();
    return commands_.State().Settings;
}

bool CliUnitStation::Present() {
    if (choice_) {
        path_.clear();
    }
    loader::PortSettings settings = Settings();
    if (!choice_) {
        path_ = loader::ComPortOpenName(settings.ComPort, settings.PortPaths);
        return port_.Probe(path_);
    }
    if (const auto spec = loader::ParseUsbPortSpec(*choice_)) {
        const loader::PortPick pick = loader::FindUsbPort(loader::PortInventory(), *spec);
        path_ = pick.path;
        return pick.Found() && port_.Probe(path_);
    }
    // auto: any port that opens may be the keypad; Identify asks them all.
    for (const std::string& candidate : loader::CandidatePorts(loader::PortInventory(), settings)) {
        if (port_.Probe(candidate)) {
            return true;
        }
    }
    return false;
}

bool CliUnitStation::Identify(loader::UnitRecord& unit) {
    loader::PortSettings settings = Settings();
    if (choice_ && !loader::ParseUsbPortSpec(*choice_)) {
        const loader::PortPick pick = loader::FindAnsweringPort(
            loader::CandidatePorts(loader::PortInventory(), settings), settings, port_, clock_);
        if (!pick.Found()) {
            return false;
        }
        path_ = pick.path;
    }
    // Asked quietly: the wait for the next keypad asks several times a second.
    loader::PortSettings probe = settings;
    probe.Target = loader::PortTarget::DevicePath(path_);
    loader::DeviceIdentity identity;
    {
        loader::SerialTransport transport(port_, clock_, probe);
        loader::IdentifySerialDevice(transport, false, identity);
    }
    if (port_.IsOpen()) {
        port_.Close();
    }
    if (identity.ConnectionLetter == 0) {
        return false;
    }
    unit.port = path_;
    unit.identity = identity;
    if (const auto device = loader::PortInventory().FindSerialDevice(path_);
        device && device->usb) {
        unit.cdcSerial = device->usb->serial;
    }
    return true;
}

loader::UnitStation::Outcome CliUnitStation::Download() {
    Outcome outcome;
    Settings();
    if (!commands_.Identify()) {
        return outcome;
    }
    const loader::DownloadOutcome download = commands_.Download();
    outcome.result = download.result;
    outcome.expectedMs = download.expectedMs;
    outcome.durationMs = download.durationMs;
    std::cerr << "\n";
    return outcome;
}

void CliUnitStation::Say(const std::string& text, bool bell) {
    std::cerr << (bell ? "\a" : "") << text << "\n" << std::flush;
}

void CliUnitStation::Record(const loader::UnitRecord& unit) {
    if (log_ != nullptr) {
        *log_ << UnitJsonLine(unit) << "\n" << std::flush;
    }
    if (options_.json) {
        std::cout << UnitJsonLine(unit) << "\n" << std::flush;
    }
}

bool CliUnitStation::StopRequested() {
    return stopRequested != 0;
}

std::string CliUnitStation::WallTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

std::string UnitJsonLine(const loader::UnitRecord& unit) {
    nlohmann::ordered_json json;
    json["time"] = unit.time;
    json["unit"] = unit.unit;
    json["port"] = unit.port;
    json["connectionLetter"] = Letter(unit.identity.ConnectionLetter);
    json["versionText"] = unit.identity.VersionText;
    json["infoText"] = unit.identity.InfoText;
    json["suffixText"] = unit.identity.SuffixText;
    json["cdcSerial"] = unit.cdcSerial;
    json["result"] =
        unit.result ? nlohmann::ordered_json(loader::ErrorNumber(*unit.result)) : nullptr;
    json["passed"] = unit.Passed();
    json["durationMs"] = unit.durationMs;
    json["totalMs"] = unit.totalMs;
    json["expectedMs"] = unit.expectedMs ? nlohmann::ordered_json(*unit.expectedMs) : nullptr;
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cli
