// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_inventory.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "loader/link/com_port_path.h"
#include "loader/link/port_open_error.h"

namespace loader {

// Splits each name into the text before its trailing digits and the number those digits form, then
// compares text first and number second. "ttyUSB2" sorts before "ttyUSB10" because 2 < 10. A name
// with no trailing digits gets -1, so "COM" sorts before "COM1". An all-digit name has npos + 1,
// which wraps to 0, so its prefix is empty.
bool NaturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        size_t digits = s.find_last_not_of("0123456789") + 1;
        long number = digits < s.size() ? std::strtol(s.c_str() + digits, nullptr, 10) : -1;
        return std::make_pair(s.substr(0, digits), number);
    };
    return split(a) < split(b);
}

// std::sort is not stable, so devices with equal names keep no particular order.
void SortByName(std::vector<SerialDeviceInfo>& devices) {
    std::sort(devices.begin(), devices.end(),
              [](const SerialDeviceInfo& a, const SerialDeviceInfo& b) {
                  return NaturalLess(a.name, b.name);
              });
}

// VID_ and PID_ are found without regard to case, and the upper-cased copy is rebuilt for each
// key. %4x reads at most four hex digits, so "VID_0403&PID_6001" gives 0x0403 and 0x6001. The
// serial is taken from the unchanged id, so it keeps its case.
std::optional<UsbIdentity> UsbIdentityFromInstanceId(const std::string& id) {
    auto hexAfter = [&id](const std::string& key) -> std::optional<uint16_t> {
        std::string upper = id;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const size_t at = upper.find(key);
        // At least four characters must follow the key.
        if (at == std::string::npos || at + key.size() + 4 > upper.size()) {
            return std::nullopt;
        }
        unsigned value = 0;
        if (std::sscanf(upper.c_str() + at + key.size(), "%4x", &value) != 1) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(value);
    };
    const auto vendor = hexAfter("VID_");
    const auto product = hexAfter("PID_");
    if (!vendor || !product) {
        return std::nullopt;
    }
    UsbIdentity usb;
    usb.vendorId = *vendor;
    usb.productId = *product;
    // USB\VID_0403&PID_6001\A10K3XYZ: the last part is the device's serial number, unless
    // the system made one up (those hold '&': 6&2b5c3a1&0&1).
    const size_t first = id.find('\\');
    const size_t last = id.rfind('\\');
    // Needs two distinct backslashes and a case-sensitive "USB\" prefix. Otherwise no serial is
    // set, but the ids are still returned.
    if (first != std::string::npos && last != first && id.compare(0, 4, "USB\\") == 0) {
        const std::string tail = id.substr(last + 1);
        if (!tail.empty() && tail.find('&') == std::string::npos) {
            usb.serial = tail;
        }
    }
    return usb;
}

std::string UsbIdText(const UsbIdentity& usb) {
    // Nine characters, as in "0403:6001", plus the terminator.
    char text[10];
    std::snprintf(text, sizeof text, "%04x:%04x", usb.vendorId, usb.productId);
    return text;
}

// The candidates are numbers 1 to kMaxComPort plus every configured number, merged without
// duplicates and in ascending order. A number is attached to the first device that matches its
// open name by path, by stable path, or by resolved path. It is attached only once, even when it
// is matched again. An unmatched default number is dropped, and an unmatched configured number
// becomes its own entry.
void PortInventory::MapComPorts(std::vector<SerialDeviceInfo>& devices,
                                const std::map<int, std::string>& portPaths) const {
    std::set<int> numbers;
    for (int n = 1; n <= kMaxComPort; ++n) {
        numbers.insert(n);
    }
    for (const auto& [n, path] : portPaths) {
        numbers.insert(n);
    }
    for (int n : numbers) {
        const std::string path = ComPortOpenName(n, portPaths);
        if (path.empty()) {
            continue;
        }
        const std::string resolved = Resolve(path);
        auto opens = [&](const SerialDeviceInfo& d) {
            return d.path == path ||
                   std::find(d.stablePaths.begin(), d.stablePaths.end(), path) !=
                       d.stablePaths.end() ||
                   Resolve(d.path) == resolved;
        };
        auto it = std::find_if(devices.begin(), devices.end(), opens);
        if (it != devices.end()) {
            if (std::find(it->comPorts.begin(), it->comPorts.end(), n) == it->comPorts.end()) {
                it->comPorts.push_back(n);
            }
        } else if (portPaths.count(n) != 0) {
            // Set by hand in Kavlo.ini: worth showing even when nothing is there.
            SerialDeviceInfo configured;
            configured.path = path;
            configured.comPorts.push_back(n);
            devices.push_back(std::move(configured));
        }
    }
}

// Uses the same three-way match as MapComPorts on a newly listed set of devices. The first match
// wins.
std::optional<SerialDeviceInfo> PortInventory::FindSerialDevice(const std::string& path) const {
    const std::string resolved = Resolve(path);
    for (SerialDeviceInfo& device : SerialDevices()) {
        if (device.path == path ||
            std::find(device.stablePaths.begin(), device.stablePaths.end(), path) !=
                device.stablePaths.end() ||
            Resolve(device.path) == resolved) {
            return device;
        }
    }
    return std::nullopt;
}

// The probe's error number is kept, and ClassifyPortError turns it into the shown state. The
// keypad overload below does the same.
void ProbeStates(std::vector<SerialDeviceInfo>& devices, const NodeProbe& probe) {
    for (SerialDeviceInfo& device : devices) {
        device.error = probe(device.path);
        device.state = ClassifyPortError(device.error);
    }
}

void ProbeStates(std::vector<HidKeypadInfo>& keypads, const NodeProbe& probe) {
    for (HidKeypadInfo& keypad : keypads) {
        keypad.error = probe(keypad.path);
        keypad.state = ClassifyPortError(keypad.error);
    }
}

// Joins the parts with ", " in a fixed order: names, serial, USB ids, then driver. The driver is
// added even without USB data. For example, maker "ABC" with product "ABC Serial" drops the
// repeated maker and gives "ABC Serial, serial A10K3XYZ, 0403:6001".
std::string IdentityText(const SerialDeviceInfo& device) {
    std::vector<std::string> parts;
    if (device.usb) {
        std::string maker = device.usb->manufacturer;
        const std::string& product = device.usb->product;
        // Many adapters repeat the maker at the start of the product name.
        if (!product.empty() && product.rfind(maker, 0) == 0) {
            maker.clear();
        }
        std::string names = maker.empty()     ? product
                            : product.empty() ? maker
                                              : maker + " " + product;
        if (!names.empty()) {
            parts.push_back(names);
        }
        if (!device.usb->serial.empty()) {
            parts.push_back("serial " + device.usb->serial);
        }
        parts.push_back(UsbIdText(*device.usb));
    }
    if (!device.driver.empty()) {
        parts.push_back(device.driver);
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

}  // namespace loader
