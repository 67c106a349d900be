// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_inventory.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/link_fakes/fake_device_tree.h"

namespace loader {
namespace {

using testsupport::FakeDeviceTree;

// Builds the workbench device tree for each test; the inventory is declared after the tree, so the
// tree's root exists when the inventory is constructed.
class PortInventoryTest : public ::testing::Test {
protected:
    PortInventoryTest() { tree_.Workbench(); }

    // Looks up a device by path; on a miss it records a failure and returns a static empty record,
    // so the caller still holds a valid reference and the test goes on.
    const SerialDeviceInfo& Device(const std::vector<SerialDeviceInfo>& devices,
                                   const std::string& path) {
        for (const SerialDeviceInfo& d : devices) {
            if (d.path == path) {
                return d;
            }
        }
        ADD_FAILURE() << "no " << path;
        static SerialDeviceInfo none;
        return none;
    }

    FakeDeviceTree tree_;
    PortInventory inventory_{tree_.Root()};
};

TEST_F(PortInventoryTest, ReadsEachSerialDeviceWithItsIdentity) {
    const std::vector<SerialDeviceInfo> devices = inventory_.SerialDevices();
    // The empty UART slot and the virtual terminal are no serial devices.
    ASSERT_EQ(devices.size(), 3u);
    // The devices come back sorted by name: ttyACM0, ttyS0, ttyUSB0.
    EXPECT_EQ(devices[0].path, "/dev/ttyACM0");
    EXPECT_EQ(devices[1].path, "/dev/ttyS0");
    EXPECT_EQ(devices[2].path, "/dev/ttyUSB0");

    const SerialDeviceInfo& ftdi = devices[2];
    EXPECT_EQ(ftdi.name, "ttyUSB0");
    EXPECT_EQ(ftdi.driver, "ftdi_sio");
    ASSERT_TRUE(ftdi.usb);
    // UsbIdText writes both ids as four lower-case hex digits joined by a colon.
    EXPECT_EQ(UsbIdText(*ftdi.usb), "0403:6001");
    EXPECT_EQ(ftdi.usb->manufacturer, "FTDI");
    EXPECT_EQ(ftdi.usb->product, "FT232R USB UART");
    EXPECT_EQ(ftdi.usb->serial, "A10K3XYZ");
    EXPECT_EQ(
        ftdi.stablePaths,
        std::vector<std::string>{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"});
    // IdentityText joins manufacturer and product, the serial, the ids and the driver; for a
    // device without USB data, like the UART below, only the driver is left.
    EXPECT_EQ(IdentityText(ftdi), "FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001, ftdi_sio");

    const SerialDeviceInfo& cdc = devices[0];
    EXPECT_EQ(cdc.driver, "cdc_acm");
    ASSERT_TRUE(cdc.usb);
    EXPECT_EQ(cdc.usb->serial, "K00042");
    EXPECT_EQ(IdentityText(cdc), "Quorvel Brontel 317, serial K00042, 16c0:0483, cdc_acm");

    const SerialDeviceInfo& uart = devices[1];
    EXPECT_EQ(uart.driver, "serial");
    EXPECT_FALSE(uart.usb);
    EXPECT_TRUE(uart.stablePaths.empty());
    EXPECT_EQ(IdentityText(uart), "serial");
}

// ttyUSB10 is added before ttyUSB2, yet ttyUSB2 sorts first: the number at the end compares as a
// number, whereas as text "10" would come before "2".
TEST_F(PortInventoryTest, NamesSortByTheirNumber) {
    for (int n : {10, 2}) {
        const std::string dir = tree_.UsbDevice("2-" + std::to_string(n), "0403", "6001");
        tree_.Tty("ttyUSB" + std::to_string(n), dir + "/x/ttyUSB" + std::to_string(n), "ftdi_sio");
    }
    std::vector<std::string> paths;
    for (const SerialDeviceInfo& d : inventory_.SerialDevices()) {
        paths.push_back(d.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyUSB0",
                                               "/dev/ttyUSB2", "/dev/ttyUSB10"}));
}

// With an empty table the USB adapter gets 5, the CDC device 11 and the UART 1. A configured path,
// whether a by-id name or the user's own link, adds its number to the device it resolves to;
// mapping 5 to the CDC device takes it away from the adapter, and a path naming no device becomes
// an extra entry.
TEST_F(PortInventoryTest, ComNumbersFollowTheTableAndThePortPaths) {
    tree_.Link("/dev/keypad", "ttyUSB0");  // a link of the user's own
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
    struct Case {
        const char* what;
        std::map<int, std::string> portPaths;
        std::vector<int> usb, acm, uart;
        std::vector<std::string> extra;  // paths of Kavlo.ini entries that name no device
    };
    const Case cases[] = {
        {"default table", {}, {5}, {11}, {1}, {}},
        {"by-id name", {{3, byId}}, {3, 5}, {11}, {1}, {}},
        {"COM5 moved to the CDC port", {{5, "/dev/ttyACM0"}}, {}, {5, 11}, {1}, {}},
        {"a link of the user's", {{20, "/dev/keypad"}}, {5, 20}, {11}, {1}, {}},
        {"an adapter that is gone",
         {{7, "/dev/serial/by-id/usb-gone-if00-port0"}},
         {5},
         {11},
         {1},
         {"/dev/serial/by-id/usb-gone-if00-port0"}},
    };
    for (const Case& c : cases) {
        // A fresh device list for each case keeps numbers from the previous mapping from carrying
        // over.
        std::vector<SerialDeviceInfo> devices = inventory_.SerialDevices();
        inventory_.MapComPorts(devices, c.portPaths);
        EXPECT_EQ(Device(devices, "/dev/ttyUSB0").comPorts, c.usb) << c.what;
        EXPECT_EQ(Device(devices, "/dev/ttyACM0").comPorts, c.acm) << c.what;
        EXPECT_EQ(Device(devices, "/dev/ttyS0").comPorts, c.uart) << c.what;
        std::vector<std::string> extra;
        // Counting starts at 3 because the three real devices come first; each entry after them
        // stands for a path that names no device and so has no name.
        for (size_t i = 3; i < devices.size(); ++i) {
            extra.push_back(devices[i].path);
            EXPECT_TRUE(devices[i].name.empty());
        }
        EXPECT_EQ(extra, c.extra) << c.what;
    }
}

TEST_F(PortInventoryTest, FindsTheDeviceBehindAnyOfItsNames) {
    for (const char* path :
         {"/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0"}) {
        // The kernel name and the by-id link both resolve to the same device.
        auto device = inventory_.FindSerialDevice(path);
        ASSERT_TRUE(device) << path;
        EXPECT_EQ(device->path, "/dev/ttyUSB0");
    }
    EXPECT_FALSE(inventory_.FindSerialDevice("/dev/ttyUSB7"));
}

TEST_F(PortInventoryTest, FindsOnlyHidNodesOfTheKeypad) {
    // Only the hidraw node whose two ids both match is returned, with the USB strings of its
    // device; a different second id finds nothing.
    const std::vector<HidKeypadInfo> keypads = inventory_.HidKeypads(0x16C0, 0x0606);
    ASSERT_EQ(keypads.size(), 1u);
    EXPECT_EQ(keypads[0].path, "/dev/hidraw0");
    EXPECT_EQ(keypads[0].usb.manufacturer, "Quorvel");
    EXPECT_EQ(keypads[0].usb.product, "Brontel-K");
    EXPECT_EQ(keypads[0].usb.serial, "K00077");
    EXPECT_TRUE(inventory_.HidKeypads(0x16C0, 0x0607).empty());
}

TEST(PortInventory, AnEmptyTreeHasNoDevices) {
    FakeDeviceTree tree;
    PortInventory inventory(tree.Root());
    EXPECT_TRUE(inventory.SerialDevices().empty());
    EXPECT_TRUE(inventory.HidKeypads(0x16C0, 0x0606).empty());
}

TEST(PortInventory, StatesFromTheOpenError) {
    // EACCES and EPERM both mean no permission; ENOENT, ENXIO and EIO all mean missing; anything
    // unlisted, like EINVAL, is a plain error.
    const std::pair<int, const char*> cases[] = {{0, "free"},
                                                 {EBUSY, "busy"},
                                                 {EACCES, "no permission"},
                                                 {EPERM, "no permission"},
                                                 {ENOENT, "missing"},
                                                 {ENXIO, "missing"},
                                                 {EIO, "missing"},
                                                 {ENOTTY, "not a serial device"},
                                                 {EINVAL, "error"}};
    for (const auto& [error, name] : cases) {
        EXPECT_STREQ(PortStateName(ClassifyPortError(error)), name) << error;
    }
    std::vector<SerialDeviceInfo> devices(2);
    devices[0].path = "/dev/a";
    devices[1].path = "/dev/b";
    // ProbeStates calls the probe once for each device path and stores both the classified state
    // and the raw errno.
    ProbeStates(devices, [](const std::string& path) { return path == "/dev/a" ? 0 : EBUSY; });
    EXPECT_EQ(devices[0].state, PortState::kFree);
    EXPECT_EQ(devices[1].state, PortState::kBusy);
    EXPECT_EQ(devices[1].error, EBUSY);
}

}  // namespace
}  // namespace loader
