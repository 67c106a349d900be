// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loader/link/port_open_error.h"

namespace loader {

// What the USB device behind a node says about itself; texts are empty where it has none.
struct UsbIdentity {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string manufacturer;
    std::string product;
    std::string serial;
};

// What a Windows device instance id says of a USB device: "USB\VID_0403&PID_6001\A10K3XYZ"
// gives 0403:6001 with serial A10K3XYZ (an id the system made up, with '&' in it, is no
// serial). Nothing for an id without VID_ and PID_.
std::optional<UsbIdentity> UsbIdentityFromInstanceId(const std::string& id);

// "16c0:0606", the way lsusb and udev write it.
std::string UsbIdText(const UsbIdentity& usb);

// One serial device of the system, or a "Port Paths" entry that names none of them.
struct SerialDeviceInfo {
    std::string name;                      // ttyUSB0; empty for a path found only in Kavlo.ini
    std::string path;                      // /dev/ttyUSB0, or the path as Kavlo.ini gives it
    std::vector<std::string> stablePaths;  // /dev/serial/by-id/... links to it
    std::string driver;                    // ftdi_sio, cdc_acm, serial8250 ...
    std::optional<UsbIdentity> usb;        // set for a USB device
    std::vector<int> comPorts;             // COM numbers that open it, ascending
    PortState state = PortState::kMissing;
    int error = 0;  // errno of the failed open
};

// A hidraw node of a keypad in its USB keyboard mode.
struct HidKeypadInfo {
    std::string path;  // /dev/hidraw3
    UsbIdentity usb;
    PortState state = PortState::kMissing;
    int error = 0;
};

// Opens a node as the loader would and closes it again: 0, or the errno of the failure.
using NodeProbe = std::function<int(const std::string& path)>;

// The system's serial and HID devices. Linux: the device tree below root ("" on a running
// system; a prepared folder in tests): root/sys/class/tty, root/sys/class/hidraw,
// root/dev/serial/by-id; paths reported are the system's (/dev/...), never prefixed with
// root. Windows: the COM ports of the registry's SERIALCOMM list, with what SetupAPI knows of
// each (root is not used); a COM port's path is its name (COM3, \\.\COM12).
class PortInventory {
public:
    explicit PortInventory(std::string root = "") : root_(std::move(root)) {}

    // Every tty with a device behind it: USB adapters, CDC ports, UARTs that were found
    // (a 8250 slot without a UART is left out). Sorted by name, numbers in numeric order.
    std::vector<SerialDeviceInfo> SerialDevices() const;
    // Adds each COM number (1 to 16 and any "Port Paths" key) to the device it opens, and an
    // entry of its own for a "Port Paths" path that is none of the listed devices.
    void MapComPorts(std::vector<SerialDeviceInfo>& devices,
                     const std::map<int, std::string>& portPaths) const;
    // hidraw nodes whose device has these ids.
    std::vector<HidKeypadInfo> HidKeypads(uint16_t vendorId, uint16_t productId) const;

    // The device and its identity for a path (a /dev node, a by-id link, any link to one).
    std::optional<SerialDeviceInfo> FindSerialDevice(const std::string& path) const;

    const std::string& Root() const { return root_; }

private:
    std::string Resolve(const std::string& systemPath) const;

    std::string root_;
};

// Names compare by their text, then by their trailing number: ttyUSB2 before ttyUSB10, COM2
// before COM10.
bool NaturalLess(const std::string& a, const std::string& b);

// Puts serial devices in the order of their names (NaturalLess), as every list shows them.
void SortByName(std::vector<SerialDeviceInfo>& devices);

// Fills the state of each entry with probe.
void ProbeStates(std::vector<SerialDeviceInfo>& devices, const NodeProbe& probe);
void ProbeStates(std::vector<HidKeypadInfo>& keypads, const NodeProbe& probe);

// One line about the device for a person: "FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001,
// ftdi_sio"; parts the device lacks are left out.
std::string IdentityText(const SerialDeviceInfo& device);

}  // namespace loader
