// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "loader/link/port_inventory.h"
#include "loader/link/port_settings.h"

namespace loader {

// What a COM number leads to right now, for the port dialog and the port setter.
struct ComPortIdentity {
    int comPort = 0;
    std::string path;        // what COM n opens
    std::string identity;    // the device there ("FTDI FT232R USB UART, serial ..."); empty: none
    std::string stablePath;  // the device's /dev/serial/by-id name; empty when it has none
    // COM n names the device by something that changes when it is plugged in elsewhere or
    // after another one (a /dev/ttyUSBn name), and a stable name exists.
    bool CanUseStableName() const { return !stablePath.empty() && path != stablePath; }
};

// COM1 to COM16, and extraComPort too when it is not 0, in that order.
std::vector<ComPortIdentity> DescribeComPorts(const PortInventory& inventory,
                                              const PortSettings& settings, int extraComPort);

}  // namespace loader
