// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/port_selection.h"

#include <algorithm>
#include <cstdio>

#include "common/text_util.h"
#include "loader/link/device_protocol.h"
#include "loader/link/serial_transport.h"

namespace loader {

namespace {

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        // Joins the items with commas; an empty list gives an empty string.
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// How a candidate is named in a message: its path and what it is.
std::string Described(const SerialDeviceInfo& device) {
    const std::string identity = IdentityText(device);
    return identity.empty() ? device.path : device.path + " (" + identity + ")";
}

}  // namespace

PortPick FindUsbPort(const PortInventory& inventory, const UsbPortSpec& spec) {
    std::vector<SerialDeviceInfo> matches;
    // A device matches on its vendor and product ids, and on its serial only when the spec names
    // one; a device without USB details never matches.
    for (SerialDeviceInfo& device : inventory.SerialDevices()) {
        if (device.usb && device.usb->vendorId == spec.vendorId &&
            device.usb->productId == spec.productId &&
            (!spec.serial || device.usb->serial == *spec.serial)) {
            matches.push_back(std::move(device));
        }
    }
    char ids[16];
    // The ids print as four lower-case hex digits, so vendor 0x1 and product 0x2A appear as
    // usb:0001:002a in messages.
    std::snprintf(ids, sizeof ids, "%04x:%04x", spec.vendorId, spec.productId);
    const std::string wanted =
        std::string("usb:") + ids + (spec.serial ? ":" + *spec.serial : std::string());
    PortPick pick;
    if (matches.empty()) {
        pick.error = "no serial device is " + wanted;
    } else if (matches.size() > 1) {
        std::vector<std::string> names;
        for (const SerialDeviceInfo& device : matches) {
            names.push_back(Described(device));
        }
        // Only a spec without a serial suggests adding one; with a serial given, the duplicates
        // are simply listed.
        pick.error = "several serial devices are " + wanted + ": " + Join(names) +
                     (spec.serial ? "" : "; add the serial number (usb:VID:PID:SERIAL)");
    } else {
        const SerialDeviceInfo& device = matches.front();
        // The device's first stable path is used in preference to its plain path.
        pick.path = device.stablePaths.empty() ? device.path : device.stablePaths.front();
    }
    return pick;
}

std::vector<std::string> CandidatePorts(const PortInventory& inventory,
                                        const PortSettings& settings) {
    std::vector<std::string> candidates;
    for (const SerialDeviceInfo& device : inventory.SerialDevices()) {
        candidates.push_back(device.path);
    }
    // Paths saved in the settings for COM numbers are added after the listed devices.
    for (const auto& [n, path] : settings.PortPaths) {
        // A path that is one of the devices already listed (a by-id name) is not tried twice.
        if (std::find(candidates.begin(), candidates.end(), path) == candidates.end() &&
            !inventory.FindSerialDevice(path)) {
            candidates.push_back(path);
        }
    }
    return candidates;
}

std::vector<AnsweringKeypad> AskEveryPort(const std::vector<std::string>& candidates,
                                          const PortSettings& settings, SerialPort& port,
                                          common::Clock& clock, std::vector<std::string>* tried) {
    std::vector<AnsweringKeypad> answered;
    for (const std::string& path : candidates) {
        if (port.IsOpen() || !port.Probe(path)) {
            continue;  // absent, busy or not ours to open
        }
        if (tried) {
            tried->push_back(path);
        }
        PortSettings probe = settings;
        // Each probe uses a copy of the settings pointed at this path, with one flag cleared, so
        // the caller's settings stay unchanged.
        probe.bBrontelK = false;
        probe.Port = PortTarget::DevicePath(path);
        DeviceIdentity identity;
        {
            // The transport lives only inside this block, so it is gone before the port is closed
            // below.
            SerialTransport transport(port, clock, probe);
            IdentifySerialDevice(transport, false, identity);
        }
        if (port.IsOpen()) {
            port.Close();
        }
        // A zero connection letter means nothing identified itself on this path.
        if (identity.ConnectionLetter != 0) {
            answered.push_back({path, identity});
        }
    }
    return answered;
}

PortPick FindAnsweringPort(const std::vector<std::string>& candidates, const PortSettings& settings,
                           SerialPort& port, common::Clock& clock) {
    std::vector<std::string> answered, tried;
    for (const AnsweringKeypad& keypad : AskEveryPort(candidates, settings, port, clock, &tried)) {
        answered.push_back(keypad.path);
    }
    PortPick pick;
    // Exactly one answer picks that port; no answer reports either that no port opened or which
    // ports were tried; answers on ttyUSB0 and ttyUSB1, say, ask for --port.
    if (answered.size() == 1) {
        pick.path = answered.front();
    } else if (answered.empty()) {
        pick.error =
            tried.empty() ? "no serial port opens" : "no keypad answered on " + Join(tried);
    } else {
        pick.error =
            "keypads answered on several ports: " + Join(answered) + "; name one with --port";
    }
    return pick;
}

}  // namespace loader
