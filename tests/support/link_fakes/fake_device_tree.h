// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test support: a prepared folder laid out like /sys and /dev of a machine with a few
// serial devices and a keypad in USB keyboard mode, for code that takes a root path.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/base/temp_folder.h"

namespace testsupport {

namespace fs = std::filesystem;

class FakeDeviceTree {
public:
    std::string Root() const { return root_.string(); }
    fs::path Path(const std::string& systemPath) const { return root_ / systemPath.substr(1); }

    // A USB device folder below the host controller, with its descriptor texts.
    std::string UsbDevice(const std::string& port, const std::string& vid, const std::string& pid,
                          const std::map<std::string, std::string>& texts = {}) {
        const std::string dir = "/sys/devices/pci0000:00/0000:00:14.0/usb1/" + port;
        Write(dir + "/idVendor", vid);
        Write(dir + "/idProduct", pid);
        for (const auto& [name, value] : texts) {
            Write(dir + "/" + name, value);
        }
        return dir;
    }

    // A tty whose device is deviceDir, bound to driver, listed in /sys/class/tty and with a
    // node in /dev. uartType: the "type" attribute of a UART slot (-1: none).
    void Tty(const std::string& name, const std::string& deviceDir, const std::string& driver,
             int uartType = -1) {
        const std::string ttyDir = deviceDir + "/tty/" + name;
        fs::create_directories(Path(ttyDir));
        Link(ttyDir + "/device", "../..");
        if (uartType >= 0) {
            Write(ttyDir + "/type", std::to_string(uartType));
        }
        if (!driver.empty()) {
            Link(deviceDir + "/driver", "/sys/bus/drivers/" + driver);
        }
        Link("/sys/class/tty/" + name, ttyDir);
        Write("/dev/" + name, "");
    }

    // A console or virtual terminal: in the class, but no device behind it.
    void VirtualTty(const std::string& name) {
        const std::string dir = "/sys/devices/virtual/tty/" + name;
        fs::create_directories(Path(dir));
        Link("/sys/class/tty/" + name, dir);
    }

    void ById(const std::string& linkName, const std::string& ttyName) {
        fs::create_directories(Path("/dev/serial/by-id"));
        fs::create_symlink("../../" + ttyName, Path("/dev/serial/by-id/" + linkName));
    }

    // A hidraw node of a HID device below usbInterfaceDir.
    void Hidraw(const std::string& name, const std::string& usbInterfaceDir,
                const std::string& hidId, const std::string& hidName) {
        const std::string hidDir = usbInterfaceDir + "/" + hidId + ".0001";
        Write(hidDir + "/uevent", "DRIVER=hid-generic\nHID_ID=" + hidId.substr(0, 4) + ":0000" +
                                      hidId.substr(5, 4) + ":0000" + hidId.substr(10, 4) +
                                      "\nHID_NAME=" + hidName + "\nHID_UNIQ=\n");
        const std::string nodeDir = hidDir + "/hidraw/" + name;
        fs::create_directories(Path(nodeDir));
        Link(nodeDir + "/device", "../..");
        Link("/sys/class/hidraw/" + name, nodeDir);
        Write("/dev/" + name, "");
    }

    void Write(const std::string& systemPath, const std::string& text) {
        fs::create_directories(Path(systemPath).parent_path());
        std::ofstream(Path(systemPath)) << text << "\n";
    }

    // A symbolic link at systemPath; an absolute target is taken inside the tree and made
    // relative, as sysfs and udev make them.
    void Link(const std::string& systemPath, const std::string& target) {
        const fs::path at = Path(systemPath);
        fs::create_directories(at.parent_path());
        fs::path to = target;
        if (to.is_absolute()) {
            fs::create_directories(Path(target));
            to = fs::relative(Path(target), at.parent_path());
        }
        fs::create_symlink(to, at);
    }

    // The machine most tests use: an FTDI adapter (ttyUSB0, with a by-id link), a keypad's
    // own CDC port (ttyACM0), a UART that is there (ttyS0) and one slot that is not (ttyS1),
    // a virtual terminal, the keypad in keyboard mode (hidraw0) and a mouse (hidraw1).
    void Workbench() {
        const std::string ftdi = UsbDevice(
            "1-1", "0403", "6001",
            {{"manufacturer", "FTDI"}, {"product", "FT232R USB UART"}, {"serial", "A10K3XYZ"}});
        Tty("ttyUSB0", ftdi + "/1-1:1.0/ttyUSB0", "ftdi_sio");
        ById("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "ttyUSB0");

        const std::string cdc = UsbDevice(
            "1-2", "16c0", "0483",
            {{"manufacturer", "Quorvel"}, {"product", "Brontel 317"}, {"serial", "K00042"}});
        Tty("ttyACM0", cdc + "/1-2:1.0", "cdc_acm");
        ById("usb-Quorvel_Brontel_317_K00042-if00", "ttyACM0");

        // As newer kernels have it: the serial core's port device between UART and driver.
        const std::string uart = "/sys/devices/pnp0/00:05";
        Link(uart + "/driver", "/sys/bus/pnp/drivers/serial");
        Link(uart + "/00:05:0/00:05:0.0/subsystem", "/sys/bus/serial-base");
        Tty("ttyS0", uart + "/00:05:0/00:05:0.0", "port", 4);
        Tty("ttyS1", "/sys/devices/platform/serial8250", "serial8250", 0);
        VirtualTty("tty0");

        const std::string keypad = UsbDevice(
            "1-3", "16c0", "0606",
            {{"manufacturer", "Quorvel"}, {"product", "Brontel-K"}, {"serial", "K00077"}});
        Hidraw("hidraw0", keypad + "/1-3:1.0", "0003:16C0:0606", "Quorvel Brontel-K");
        const std::string mouse = UsbDevice("1-4", "046d", "c077", {{"product", "Mouse"}});
        Hidraw("hidraw1", mouse + "/1-4:1.0", "0003:046D:C077", "Mouse");
    }

private:
    TempFolder folder_;
    fs::path root_ = folder_.Path();
};

}  // namespace testsupport
