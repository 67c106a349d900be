// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "loader/link/device_identity.h"
#include "loader/link/hid_link.h"
#include "loader/link/port_settings.h"
#include "wire/serial_port.h"

namespace loader {

inline constexpr const char* kSearchFailedCaption = "Kavlo Search Failed";
inline constexpr const char* kSearchFailedText =
    "Could not locate Brontel on COM1 through COM16 or USB HID.";

struct DeviceSearchResult {
    enum Outcome { kFoundSerial, kFoundHid, kNotFound };
    // A COM port that exists but that this user may not open, or that another program holds.
    struct DeniedPort {
        int comPort = 0;
        std::string path;
    };

    Outcome outcome = kNotFound;
    int comPort = 0;  // kFoundSerial: where the device answered
    // What the USB HID look-up saw; kNotFound when no look-up was needed.
    HidFindStatus hidStatus = HidFindStatus::kNotFound;
    std::vector<DeniedPort> deniedPorts;
    std::vector<DeniedPort> busyPorts;

    bool Found() const { return outcome != kNotFound; }
};

// What the search needs from its caller.
struct DeviceSearchLinks {
    SerialPort& port;
    common::Clock& clock;
    HidLink& hid;
    // Writes the settings after a successful search (the loader: SavePortSettings on
    // Kavlo.ini). Its exceptions reach the caller.
    std::function<void(const PortSettings&)> save;
    // Told each COM number before it is probed; may be empty.
    std::function<void(int comPort)> beforeProbe;
};

// Looks for a device on COM1 to COM16 at 9600 8N1, identifying it on every port that
// opens, then on USB HID. Found: settings hold the port (or bBrontelK) with the search's line
// settings and are saved. Not found: settings are restored as they were before the search,
// with ComPort 0 and bBrontelK false, and nothing is saved. identity holds the last serial
// identification.
DeviceSearchResult SearchDevice(PortSettings& settings, DeviceIdentity& identity,
                                const DeviceSearchLinks& links);

// The message of a search without result: the standard text, or what keeps the user from a
// device that is present (the udev rule, the serial ports' group, ports held by other
// programs).
std::string SearchFailureText(const DeviceSearchResult& result);

}  // namespace loader
