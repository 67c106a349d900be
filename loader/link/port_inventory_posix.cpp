// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "loader/link/port_inventory.h"

namespace loader {

namespace fs = std::filesystem;

namespace {

// A sysfs attribute: its first line, without the line end.
std::string ReadAttribute(const fs::path& file) {
    // A missing or unreadable file leaves the stream failed, getline reads nothing and the result
    // is empty; callers take an empty text to mean the attribute is absent.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // getline already drops the '\n', so this mostly strips trailing spaces and a '\r'; "0403 "
    // becomes "0403".
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.pop_back();
    }
    return line;
}

// Reads the text as hex, so "0403" gives 0x0403. Text that is not hex gives 0, and a value above
// 0xFFFF keeps only its low 16 bits through the cast.
uint16_t ParseHex16(const std::string& text) {
    unsigned value = 0;
    if (std::sscanf(text.c_str(), "%x", &value) != 1) {
        return 0;
    }
    return static_cast<uint16_t>(value);
}

// Follows every link to the real folder. Any failure, such as a tty with no device link, gives
// nothing instead of throwing.
std::optional<fs::path> Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path resolved = fs::canonical(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return resolved;
}

// The USB device a node hangs off: the nearest folder up the tree that has idVendor.
std::optional<UsbIdentity> UsbAncestor(fs::path dir, const fs::path& stop) {
    // Walks up at most 16 levels. It stops at the stop folder, at an empty path, or at the
    // filesystem root, where parent_path returns the same path. From .../usb1/1-2/1-2:1.0/ttyUSB0
    // it reaches 1-2, the first folder with idVendor.
    std::error_code ec;
    for (int depth = 0; depth < 16 && !dir.empty() && dir != stop && dir != dir.parent_path();
         ++depth, dir = dir.parent_path()) {
        // The first folder with idVendor wins. A missing idProduct reads as 0 and missing strings
        // read as empty.
        if (fs::exists(dir / "idVendor", ec)) {
            UsbIdentity usb;
            usb.vendorId = ParseHex16(ReadAttribute(dir / "idVendor"));
            usb.productId = ParseHex16(ReadAttribute(dir / "idProduct"));
            usb.manufacturer = ReadAttribute(dir / "manufacturer");
            usb.product = ReadAttribute(dir / "product");
            usb.serial = ReadAttribute(dir / "serial");
            return usb;
        }
    }
    return std::nullopt;
}

// The driver that runs the device. Newer kernels put a generic serial core port ("port" on
// bus serial-base) between a UART and its driver; the one that names the hardware is above.
std::string DriverOf(fs::path dir) {
    std::error_code ec;
    for (int depth = 0; depth < 4 && !dir.empty(); ++depth, dir = dir.parent_path()) {
        // When the subsystem link cannot be read, ec is set and the flag is false, so the folder
        // is still checked for a driver link.
        const bool serialBase =
            fs::read_symlink(dir / "subsystem", ec).filename() == "serial-base" && !ec;
        // The driver is the last name of the driver link's target, for example ftdi_sio. The
        // result is empty if no such folder lies within 4 levels.
        if (!serialBase && fs::is_symlink(dir / "driver", ec)) {
            return fs::read_symlink(dir / "driver", ec).filename().string();
        }
    }
    return {};
}

// by-id link names per tty name.
std::map<std::string, std::vector<std::string>> ReadById(const fs::path& folder) {
    // The key is the last part of the raw link target ("../../ttyUSB0" gives ttyUSB0). The link is
    // not resolved against root, so this works the same in a prepared test tree.
    std::map<std::string, std::vector<std::string>> byTty;
    std::error_code ec;
    // A missing by-id folder sets ec and the loop does not run, leaving the map empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_symlink(ec)) {
            continue;
        }
        fs::path target = fs::read_symlink(entry.path(), ec);
        if (ec) {
            continue;
        }
        // The link is reported under the system's /dev path, never under root.
        byTty[target.filename().string()].push_back("/dev/serial/by-id/" +
                                                    entry.path().filename().string());
    }
    for (auto& [tty, links] : byTty) {
        // Sorting makes the order of several links to one tty independent of directory listing
        // order.
        std::sort(links.begin(), links.end());
    }
    return byTty;
}

}  // namespace

// Each kept tty entry gets its name, /dev path, driver, USB identity and by-id links. comPorts and
// state stay empty here; MapComPorts and ProbeStates fill them.
std::vector<SerialDeviceInfo> PortInventory::SerialDevices() const {
    const fs::path classDir = root_ + "/sys/class/tty";
    // Bounds UsbAncestor so the walk up from a device never reads above root/sys/devices.
    const fs::path stop = root_ + "/sys/devices";
    const auto byId = ReadById(root_ + "/dev/serial/by-id");
    std::vector<SerialDeviceInfo> devices;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(classDir, ec)) {
        const std::string name = entry.path().filename().string();
        // Resolves the tty's device link to its hardware folder, where the driver and USB ancestor
        // are looked up.
        std::optional<fs::path> device = Canonical(entry.path() / "device");
        if (!device) {
            continue;  // consoles, virtual terminals, pseudo-terminals
        }
        // A UART slot the kernel reserved but found no chip for reports type 0.
        if (fs::exists(entry.path() / "type", ec) && ReadAttribute(entry.path() / "type") == "0") {
            continue;
        }
        SerialDeviceInfo info;
        info.name = name;
        info.path = "/dev/" + name;
        info.driver = DriverOf(*device);
        info.usb = UsbAncestor(*device, stop);
        if (auto it = byId.find(name); it != byId.end()) {
            info.stablePaths = it->second;
        }
        devices.push_back(std::move(info));
    }
    // Directory order is unspecified; sorting puts ttyUSB2 before ttyUSB10.
    SortByName(devices);
    return devices;
}

// Devices are matched by the ids in the HID device's uevent, not by a USB folder, so a matching
// device is found on any bus.
std::vector<HidKeypadInfo> PortInventory::HidKeypads(uint16_t vendorId, uint16_t productId) const {
    const fs::path classDir = root_ + "/sys/class/hidraw";
    const fs::path stop = root_ + "/sys/devices";
    std::vector<HidKeypadInfo> keypads;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(classDir, ec)) {
        std::optional<fs::path> device = Canonical(entry.path() / "device");
        if (!device) {
            continue;
        }
        // HID_ID=0003:000016C0:00000606 (bus, vendor, product), also for a Bluetooth device.
        std::ifstream uevent(*device / "uevent");
        std::string line, name, uniq;
        unsigned bus = 0, vendor = 0, product = 0;
        bool haveIds = false;
        // If several HID_ID lines appear, the last one counts. haveIds is true only when all three
        // hex fields parse; 7 and 9 are the lengths of the "HID_ID=" and "HID_NAME="/"HID_UNIQ="
        // prefixes.
        while (std::getline(uevent, line)) {
            if (line.rfind("HID_ID=", 0) == 0) {
                haveIds = std::sscanf(line.c_str() + 7, "%x:%x:%x", &bus, &vendor, &product) == 3;
            } else if (line.rfind("HID_NAME=", 0) == 0) {
                name = line.substr(9);
            } else if (line.rfind("HID_UNIQ=", 0) == 0) {
                uniq = line.substr(9);
            }
        }
        // bus is not compared, so a Bluetooth device with these ids matches as well.
        if (!haveIds || vendor != vendorId || product != productId) {
            continue;
        }
        HidKeypadInfo keypad;
        keypad.path = "/dev/" + entry.path().filename().string();
        // The search starts one level above the HID device. With no USB ancestor the identity
        // stays default, and the ids are then taken from uevent.
        keypad.usb = UsbAncestor(device->parent_path(), stop).value_or(UsbIdentity{});
        keypad.usb.vendorId = static_cast<uint16_t>(vendor);
        keypad.usb.productId = static_cast<uint16_t>(product);
        // USB descriptor strings take precedence; HID_NAME and HID_UNIQ only fill in what is
        // empty.
        if (keypad.usb.product.empty()) {
            keypad.usb.product = name;
        }
        if (keypad.usb.serial.empty()) {
            keypad.usb.serial = uniq;
        }
        keypads.push_back(std::move(keypad));
    }
    // Sorting puts /dev/hidraw2 before /dev/hidraw10.
    std::sort(keypads.begin(), keypads.end(), [](const HidKeypadInfo& a, const HidKeypadInfo& b) {
        return NaturalLess(a.path, b.path);
    });
    return keypads;
}

// Joins root and the system path, then follows links that exist. weakly_canonical tolerates a tail
// that does not exist; on error the plain joined path is returned.
std::string PortInventory::Resolve(const std::string& systemPath) const {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(fs::path(root_ + systemPath), ec);
    return ec ? root_ + systemPath : resolved.string();
}

}  // namespace loader
