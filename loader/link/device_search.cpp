// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/device_search.h"

#include "loader/link/com_port_path.h"
#include "loader/link/device_protocol.h"
#include "loader/link/port_open_error.h"
#include "loader/link/serial_transport.h"

namespace loader {

namespace {

// The speed at which every COM port is probed and identified. SearchDevice also forces 8 data
// bits, one stop bit and no parity, so a successful search saves these line settings.
constexpr int kSearchBaud = 9600;

// Joins the ports as "name (path)" entries separated by ", ". For example, ports 3 and 5 give
// "<name of 3> (<path of 3>), <name of 5> (<path of 5>)". An empty list gives an empty string.
std::string PortList(const std::vector<DeviceSearchResult::DeniedPort>& ports) {
    std::string text;
    for (size_t i = 0; i < ports.size(); ++i) {
        text += (i > 0 ? ", " : "") + ComPortName(ports[i].comPort) + " (" + ports[i].path + ")";
    }
    return text;
}

}  // namespace

DeviceSearchResult SearchDevice(PortSettings& settings, DeviceIdentity& identity,
                                const DeviceSearchLinks& links) {
    DeviceSearchResult result;
    // Kept so that a failed search can put the caller's settings back.
    const PortSettings before = settings;
    settings.BaudRate = kSearchBaud;
    settings.DataBits = 8;
    settings.StopBits = kOneStopBit;
    settings.Parity = kParityNone;
    settings.bBrontelK = false;

    // The transport reads the settings at every open, so it follows the port set below.
    SerialTransport transport(links.port, links.clock, settings);
    // Stops at the first port whose identification yields a connection letter. Ports that fail to
    // open are sorted by errno into denied and busy lists; any other failure is passed over
    // without a note.
    for (int n = 1; n <= kMaxComPort; ++n) {
        if (links.beforeProbe) {
            links.beforeProbe(n);
        }
        if (!transport.ProbePort(n)) {
            const int error = links.port.LastOpenError();
            if (IsPortPermissionError(error)) {
                result.deniedPorts.push_back({n, ComPortOpenName(n, settings.PortPaths)});
            } else if (IsPortInUseError(error)) {
                result.busyPorts.push_back({n, ComPortOpenName(n, settings.PortPaths)});
            }
            continue;
        }
        // Set before identifying because the transport reads the settings at every open.
        settings.SetComPort(n);
        IdentifySerialDevice(transport, false, identity);
        if (identity.ConnectionLetter != 0) {
            result.outcome = DeviceSearchResult::kFoundSerial;
            result.comPort = n;
            break;
        }
    }

    // USB HID is tried only when no serial port answered. After a serial find, hidStatus therefore
    // stays kNotFound.
    if (!result.Found()) {
        const bool hidFound = links.hid.FindHidDevice();
        result.hidStatus = links.hid.LastFindStatus();
        if (hidFound) {
            // The HID link is recorded in the settings that are saved below.
            settings.bBrontelK = true;
            result.outcome = DeviceSearchResult::kFoundHid;
        }
    }

    if (!result.Found()) {
        // Restores the earlier settings but forces ComPort 0 and bBrontelK false whatever they
        // held before, and saves nothing.
        settings = before;
        settings.bBrontelK = false;
        settings.SetComPort(0);
        return result;
    }
    // save runs only after a find, and its exceptions reach the caller.
    if (links.save) {
        links.save(settings);
    }
    return result;
}

// Starts from the standard text, which a HID permission denial replaces. Notes on denied and busy
// ports are then appended, each after a blank line.
std::string SearchFailureText(const DeviceSearchResult& result) {
    std::string text = kSearchFailedText;
    if (result.hidStatus == HidFindStatus::kPermissionDenied) {
        text =
            "Found a Brontel-K on USB HID, but this user may not open it.\n"
            "Install the udev rule 70-brontel-k.rules in /etc/udev/rules.d (see "
            "udev/README.md), then replug the device and search again.";
    }
    if (!result.deniedPorts.empty()) {
        text += "\n\nNo permission to open " + PortList(result.deniedPorts) +
                ". Add the user to the group that owns the serial ports (dialout on Debian and "
                "Ubuntu), then log in again.";
    }
    if (!result.busyPorts.empty()) {
        text += "\n\n" + PortList(result.busyPorts) +
                (result.busyPorts.size() == 1 ? " is" : " are") +
                " in use by another program. Close that program and search again.";
    }
    return text;
}

}  // namespace loader
