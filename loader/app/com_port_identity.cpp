// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/com_port_identity.h"

#include <algorithm>

#include "loader/link/com_port_path.h"

namespace loader {

std::vector<ComPortIdentity> DescribeComPorts(const PortInventory& inventory,
                                              const PortSettings& settings, int extraComPort) {
    std::vector<SerialDeviceInfo> devices = inventory.SerialDevices();
    inventory.MapComPorts(devices, settings.PortPaths);

    std::vector<int> numbers;
    for (int n = 1; n <= kMaxComPort; ++n) {
        numbers.push_back(n);
    }
    if (extraComPort != 0) {
        numbers.push_back(extraComPort);
    }
    std::vector<ComPortIdentity> described;
    for (int n : numbers) {
        ComPortIdentity com;
        com.comPort = n;
        com.path = LinuxComPortPath(n, settings.PortPaths);
        for (const SerialDeviceInfo& device : devices) {
            if (device.name.empty() || std::find(device.comPorts.begin(), device.comPorts.end(),
                                                 n) == device.comPorts.end()) {
                continue;
            }
            com.identity = IdentityText(device);
            if (!device.stablePaths.empty()) {
                com.stablePath = device.stablePaths.front();
            }
        }
        described.push_back(com);
    }
    return described;
}

}  // namespace loader
