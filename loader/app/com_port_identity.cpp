// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/com_port_identity.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "loader/link/com_port_path.h"

namespace loader {

namespace {

namespace fs = std::filesystem;

// A path set by hand in Kavlo.ini that the system lists as no serial device: a pseudo-terminal
// (the simulated keypad) or some other node. Empty when nothing is there.
std::string UnlistedIdentity(const PortInventory& inventory, const std::string& path) {
    // The error_code overloads keep a missing or unreadable node from throwing: it simply reports
    // nothing there.
    std::error_code ec;
    // The inventory's root is put before the path, so a path such as /dev/ttyS5 is looked up
    // inside whatever tree the inventory stands for.
    const fs::path node = inventory.Root() + path;
    if (!fs::exists(node, ec)) {
        return "";
    }
    // If canonical fails, ec is set and real is ignored below; only the path's own /dev/pts/
    // prefix can decide then.
    const std::string real = fs::canonical(node, ec).string();
    const std::string pts = fs::path(inventory.Root() + "/dev/pts/").lexically_normal().string();
    // A node counts as a pseudo-terminal when its given path starts with /dev/pts/ or when it
    // resolves to a path under the root's /dev/pts/.
    if (path.rfind("/dev/pts/", 0) == 0 || (!ec && real.rfind(pts, 0) == 0)) {
        return "pseudo-terminal (virtual port)";
    }
    return "a device without a USB identity";
}

}  // namespace

std::vector<ComPortIdentity> DescribeComPorts(const PortInventory& inventory,
                                              const PortSettings& settings, int extraComPort) {
    std::vector<SerialDeviceInfo> devices = inventory.SerialDevices();
    // MapComPorts fills each device's comPorts from the configured paths; the loop below matches
    // COM numbers against those lists.
    inventory.MapComPorts(devices, settings.PortPaths);

    std::vector<int> numbers;
    for (int n = 1; n <= kMaxComPort; ++n) {
        numbers.push_back(n);
    }
    // A number already in 1..kMaxComPort is described a second time, after the fixed range.
    if (extraComPort != 0) {
        numbers.push_back(extraComPort);
    }
    std::vector<ComPortIdentity> described;
    for (int n : numbers) {
        ComPortIdentity com;
        com.comPort = n;
        com.path = ComPortOpenName(n, settings.PortPaths);
        // Every device that lists n is visited in turn, so when several do, the last one sets
        // identity.
        for (const SerialDeviceInfo& device : devices) {
            if (std::find(device.comPorts.begin(), device.comPorts.end(), n) ==
                device.comPorts.end()) {
                continue;
            }
            // A device with no name is one the system lists as no serial device; its text comes
            // from the node itself and stablePath is left as it was.
            if (device.name.empty()) {
                com.identity = UnlistedIdentity(inventory, device.path);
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
