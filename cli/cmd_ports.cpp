// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/identity_json.h"
#include "cli/json_output.h"
#include "cli/port_option.h"
#include "common/clock.h"
#include "common/data_folder.h"
#include "loader/app/identity_summary.h"
#include "loader/app/port_selection.h"
#include "loader/app/system_setup_probe.h"
#include "loader/link/com_port_path.h"
#include "loader/link/device_search_ports.h"
#include "loader/link/port_inventory.h"
#include "loader/link/port_open_error.h"
#include "loader/link/system_devices.h"

namespace cli {

namespace {

// Adds the ports command. By default it lists the COM ports of the port settings, each with
// whether it opens, and the result of the USB HID keypad search. --all adds an inventory of every
// serial device and every keyboard-mode keypad, and --identify instead asks every port for a
// keypad. Each mode loads port settings from the ini file named in the options, or else from
// Kavlo.ini in the data folder, then prints either plain text or one JSON envelope. The text and
// JSON paths share the helpers that format states, COM lists and USB identities. The run callback
// rejects giving both flags.
std::string IniPath(const CliOptions& options) {
    return options.ini.empty() ? common::DataFolder() + common::kKavloIniName : options.ini;
}

// Absence is the normal case and needs no explanation; anything else does.
std::string ProbeErrorText(const loader::ComPortState& state) {
    // An available port, a zero error code or ENOENT (no such path) all give an empty text, which
    // callers take as nothing to show.
    if (state.available || state.error == 0 || state.error == ENOENT) {
        return {};
    }
    return loader::PortErrorText(state.error);
}

// A missing USB identity becomes JSON null. UsbIdText is split at fixed places: the first four
// characters are the vendor id and everything from the sixth on is the product id, so that text
// must keep this shape.
nlohmann::ordered_json UsbJson(const std::optional<loader::UsbIdentity>& usb) {
    if (!usb) {
        return nullptr;
    }
    const std::string ids = loader::UsbIdText(*usb);
    return {{"vendorId", ids.substr(0, 4)},
            {"productId", ids.substr(5)},
            {"manufacturer", usb->manufacturer},
            {"product", usb->product},
            {"serial", usb->serial}};
}

// The error code is appended only for kFailed; every other state ignores it.
std::string StateText(loader::PortState state, int error) {
    std::string text = loader::PortStateName(state);
    if (state == loader::PortState::kFailed) {
        text += ": " + loader::PortErrorText(error);
    }
    return text;
}

// Joins COM names with commas and no spaces; e.g. {3, 7} gives ComPortName(3) + "," +
// ComPortName(7), and an empty list gives "".
std::string ComText(const std::vector<int>& comPorts) {
    std::string text;
    for (int n : comPorts) {
        text += (text.empty() ? "" : ",") + loader::ComPortName(n);
    }
    return text;
}

// Every serial device of the system and every keypad in USB keyboard mode, with what the
// device says about itself and whether it opens now.
struct Inventory {
    std::vector<loader::SerialDeviceInfo> devices;
    std::vector<loader::HidKeypadInfo> keypads;
};

// Gathers both lists first, then fills in COM numbers from the settings' PortPaths, then tries to
// open each entry to record its state and error. OpenError gets true for serial devices and false
// for keypads.
Inventory TakeInventory(const loader::PortSettings& settings) {
    loader::PortInventory inventory;
    Inventory taken{inventory.SerialDevices(),
                    inventory.HidKeypads(loader::kBrontelVendorId, loader::kBrontelProductId)};
    inventory.MapComPorts(taken.devices, settings.PortPaths);
    loader::SystemSetupProbe probe;
    loader::ProbeStates(taken.devices,
                        [&](const std::string& path) { return probe.OpenError(path, true); });
    loader::ProbeStates(taken.keypads,
                        [&](const std::string& path) { return probe.OpenError(path, false); });
    return taken;
}

// Adds the devices and hidKeypads arrays to json in place; both keys are written even when a list
// is empty.
void AddInventoryJson(const Inventory& inventory, nlohmann::ordered_json& json) {
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const loader::SerialDeviceInfo& d : inventory.devices) {
        devices.push_back({{"path", d.path},
                           {"name", d.name},
                           {"stablePaths", d.stablePaths},
                           {"driver", d.driver},
                           {"usb", UsbJson(d.usb)},
                           {"comPorts", d.comPorts},
                           {"state", StateText(d.state, d.error)}});
    }
    nlohmann::ordered_json keypads = nlohmann::ordered_json::array();
    for (const loader::HidKeypadInfo& k : inventory.keypads) {
        keypads.push_back(
            {{"path", k.path}, {"usb", UsbJson(k.usb)}, {"state", StateText(k.state, k.error)}});
    }
    json["devices"] = devices;
    json["hidKeypads"] = keypads;
}

// Text form of the same inventory on stdout; an empty list prints " none" after its heading.
void PrintInventory(const Inventory& inventory) {
    std::cout << "\nSerial devices:" << (inventory.devices.empty() ? " none" : "") << "\n";
    for (const loader::SerialDeviceInfo& d : inventory.devices) {
        std::cout << "  " << d.path;
        if (!d.comPorts.empty()) {
            std::cout << "  " << ComText(d.comPorts);
        }
        std::cout << "  " << StateText(d.state, d.error);
        if (d.name.empty()) {
            std::cout << "  (set in [Port Paths] of Kavlo.ini)";
        }
        std::cout << "\n";
        for (const std::string& stable : d.stablePaths) {
            std::cout << "      stable name: " << stable << "\n";
        }
        if (const std::string identity = loader::IdentityText(d); !identity.empty()) {
            std::cout << "      " << identity << "\n";
        }
    }
    std::cout << "USB HID keypads:" << (inventory.keypads.empty() ? " none" : "") << "\n";
    for (const loader::HidKeypadInfo& k : inventory.keypads) {
        std::cout << "  " << k.path << "  " << StateText(k.state, k.error) << "\n";
        // IdentityText takes a SerialDeviceInfo, so the keypad's USB identity is put into an
        // otherwise empty one to reuse the same formatting.
        loader::SerialDeviceInfo asDevice;
        asDevice.usb = k.usb;
        std::cout << "      " << loader::IdentityText(asDevice) << "\n";
    }
}

// One keypad that answered, with what it said and what its port is.
struct FoundKeypad {
    loader::AnsweringKeypad keypad;
    std::optional<loader::SerialDeviceInfo> device;  // the system's device, when it is one
    std::vector<int> comPorts;                       // COM numbers of Kavlo.ini that reach it
    // The USB serial number a keypad with its own USB port reports (its CDC serial number).
    std::string CdcSerial() const {
        // Non-empty only when the device is known, has a USB identity and its driver is cdc_acm.
        return device && device->usb && device->driver == "cdc_acm" ? device->usb->serial
                                                                    : std::string();
    }
};

std::string FirmwareText(uint8_t version) {
    // The high nibble is the major number and the low nibble the minor; e.g. 0x23 gives v2.3 and
    // 0x1A gives v1.10. Zero gives unknown.
    return version == 0 ? std::string("unknown")
                        : "v" + std::to_string(version >> 4) + "." + std::to_string(version & 15);
}

// Asks every port that opens for a keypad (the identification alone goes on the wire).
int RunIdentify(const CliOptions& options) {
    loader::PortSettings settings = loader::LoadPortSettings(IniPath(options));
    // The command-line settings are applied with the port and HID choice cleared, so only the
    // other line options change the loaded settings. A usage error there ends the command with
    // kExitUsage before any port is opened.
    CliOptions lineOnly = options;
    lineOnly.port.reset();  // every port is asked; --baud still applies
    lineOnly.hid = false;
    try {
        RunSettingsOption(lineOnly).ApplyTo(settings);
    } catch (const UsageError& e) {
        std::cerr << "kavlo-cli: " << e.message << "\n";
        return kExitUsage;
    }
    const loader::PortInventory inventory;
    // This list holds the inventory's devices with their COM numbers mapped from the settings, for
    // the lookups in the loop below.
    std::vector<loader::SerialDeviceInfo> devices = inventory.SerialDevices();
    inventory.MapComPorts(devices, settings.PortPaths);
    const std::unique_ptr<loader::SerialPort> port = loader::NewSystemSerialPort();
    common::SystemClock clock;
    std::vector<FoundKeypad> found;
    // Each answering keypad is moved into a FoundKeypad, so the loop variable is not read after
    // the move.
    for (loader::AnsweringKeypad& keypad : loader::AskEveryPort(
             loader::CandidatePorts(inventory, settings), settings, *port, clock)) {
        std::optional<loader::SerialDeviceInfo> device = inventory.FindSerialDevice(keypad.path);
        FoundKeypad item{std::move(keypad), std::move(device), {}};
        // COM numbers first come from the PortPaths entries whose path matches the keypad's path
        // exactly. If an inventory device has that path, its mapped COM numbers replace this list,
        // and the last such device wins.
        for (const auto& [n, path] : settings.PortPaths) {
            if (path == item.keypad.path) {
                item.comPorts.push_back(n);
            }
        }
        for (const loader::SerialDeviceInfo& d : devices) {
            if (d.path == item.keypad.path) {
                item.comPorts = d.comPorts;
            }
        }
        found.push_back(std::move(item));
    }
    // JSON mode prints one envelope with a keypads array and returns, even when the array is
    // empty.
    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const FoundKeypad& f : found) {
            const loader::DeviceIdentity& id = f.keypad.identity;
            list.push_back({{"path", f.keypad.path},
                            {"comPorts", f.comPorts},
                            {"connection", loader::ConnectionTypeName(id.ConnectionLetter)},
                            {"firmware", FirmwareText(id.FirmwareVersion)},
                            {"userMemory", loader::UserMemoryState(id)},
                            {"cdcSerial", f.CdcSerial()},
                            {"usb", UsbJson(f.device ? f.device->usb : std::nullopt)},
                            {"identity", IdentityJson(id)}});
        }
        PrintJson(JsonEnvelope(true, "", {}, {{"keypads", list}}));
        return kExitOk;
    }
    if (found.empty()) {
        std::cout << "No keypad answered.\n";
    }
    for (const FoundKeypad& f : found) {
        const loader::DeviceIdentity& id = f.keypad.identity;
        std::cout << f.keypad.path;
        if (!f.comPorts.empty()) {
            std::cout << "  " << ComText(f.comPorts);
        }
        std::cout << "  " << (id.VersionText.empty() ? "(no version text)" : id.VersionText)
                  << "\n      " << loader::ConnectionTypeName(id.ConnectionLetter) << ", firmware "
                  << FirmwareText(id.FirmwareVersion) << ", user memory "
                  << loader::UserMemoryState(id);
        if (!f.CdcSerial().empty()) {
            std::cout << ", CDC serial number " << f.CdcSerial();
        }
        std::cout << "\n";
        // The USB identity line appears only for a port that is a known system device, and only
        // when IdentityText has something to say.
        if (f.device) {
            if (const std::string usb = loader::IdentityText(*f.device); !usb.empty()) {
                std::cout << "      " << usb << "\n";
            }
        }
    }
    return kExitOk;
}

int RunPorts(const CliOptions& options, bool all) {
    const loader::PortSettings settings = loader::LoadPortSettings(IniPath(options));
    const std::unique_ptr<loader::SerialPort> port = loader::NewSystemSerialPort();
    // The COM survey and the HID search both run before the output form is chosen, so text and
    // JSON report the same probe.
    const std::vector<loader::ComPortState> states = loader::SurveyComPorts(*port, settings);

    common::SystemClock clock;
    const std::unique_ptr<loader::HidBackend> backend = loader::NewSystemHidBackend();
    loader::HidLink hid(*backend, clock);
    // The search's outcome is read back afterwards through LastFindStatus and DevicePath.
    hid.FindHidDevice();
    const loader::HidFindStatus hidStatus = hid.LastFindStatus();

    if (options.json) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const loader::ComPortState& state : states) {
            nlohmann::ordered_json entry = {
                {"com", state.comPort}, {"path", state.path}, {"available", state.available}};
            // The error key appears only when ProbeErrorText gives a reason.
            if (const std::string error = ProbeErrorText(state); !error.empty()) {
                entry["error"] = error;
            }
            list.push_back(entry);
        }
        nlohmann::ordered_json hidEntry = {{"status", loader::HidFindStatusName(hidStatus)}};
        if (!hid.DevicePath().empty()) {
            hidEntry["path"] = hid.DevicePath();
        }
        nlohmann::ordered_json json{{"ports", list}, {"hid", hidEntry}};
        // The inventory is taken only with --all, after the survey and the HID search.
        if (all) {
            AddInventoryJson(TakeInventory(settings), json);
        }
        PrintJson(JsonEnvelope(true, "", {}, json));
        return kExitOk;
    }

    for (const loader::ComPortState& state : states) {
        const std::string name = loader::ComPortName(state.comPort);
        // Pads the COM name to seven characters and the line to 28, with one space when the path
        // runs past 28. For example, a 4-character name and an 11-character path make 18
        // characters, then 10 spaces. 7 - name.size() is unsigned, so the name must be at most
        // seven characters.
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
    // A hint follows only the permission-denied and no-library statuses.
    if (hidStatus == loader::HidFindStatus::kPermissionDenied) {
        std::cout << " (install the udev rule, see udev/README.md)";
    } else if (hidStatus == loader::HidFindStatus::kNoLibrary) {
        std::cout << " (" << loader::SystemHidLibraryName() << " is not installed)";
    }
    std::cout << "\n";
    if (all) {
        PrintInventory(TakeInventory(settings));
    }
    return kExitOk;
}

}  // namespace

void AddPortsCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    Command ports = commands.Add("ports",
                                 "List COM1 to COM16 with their device paths and whether "
                                 "each opens, and the USB HID device");
    // Shared so the flags outlive this function; the callback holds the pointers and reads the
    // parsed values when it runs.
    auto all = std::make_shared<bool>(false);
    auto identify = std::make_shared<bool>(false);
    ports.Flag("--all", *all,
               "Also list every serial device of the system (stable name, USB identity, "
               "driver, COM number, state) and every keypad in USB keyboard mode");
    ports.Flag("--identify", *identify,
               "Instead, ask every serial port that opens for a keypad and list each one that "
               "answers: its port, COM numbers, connection, firmware, user memory state, CDC "
               "serial number and USB identity (only the identification is sent)");
    ports.Run([&options, &exitCode, all, identify] {
        // Giving both flags is a usage error, and the check comes before any port is probed.
        if (*identify && *all) {
            std::cerr << "kavlo-cli: ports --identify and --all list different things; give one\n";
            exitCode = kExitUsage;
            return;
        }
        exitCode = *identify ? RunIdentify(options) : RunPorts(options, *all);
    });
}

}  // namespace cli
