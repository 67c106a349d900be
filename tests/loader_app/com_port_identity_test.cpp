// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/com_port_identity.h"

#include <gtest/gtest.h>

#include "tests/support/link_fakes/fake_device_tree.h"

namespace loader {
namespace {

TEST(ComPortIdentity, EachComNumberWithTheDeviceItOpens) {
    testsupport::FakeDeviceTree tree;
    tree.Workbench();
    PortInventory inventory(tree.Root());
    const std::string ftdi = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";

    PortSettings settings;
    settings.SetPortPath(20, "/dev/ttyACM0");
    std::vector<ComPortIdentity> coms = DescribeComPorts(inventory, settings, 20);
    ASSERT_EQ(coms.size(), 17u);
    EXPECT_EQ(coms[0].path, "/dev/ttyS0");
    EXPECT_EQ(coms[0].identity, "serial");
    EXPECT_FALSE(coms[0].CanUseStableName());
    EXPECT_EQ(coms[1].identity, "");  // COM2: no UART there
    EXPECT_EQ(coms[4].path, "/dev/ttyUSB0");
    EXPECT_EQ(coms[4].identity, "FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001, ftdi_sio");
    EXPECT_EQ(coms[4].stablePath, ftdi);
    EXPECT_TRUE(coms[4].CanUseStableName());
    EXPECT_EQ(coms[16].comPort, 20);
    EXPECT_EQ(coms[16].identity, coms[10].identity);  // both open the keypad's CDC port

    // Once COM5 uses the stable name it keeps its device and offers nothing more.
    settings.SetPortPath(5, ftdi);
    coms = DescribeComPorts(inventory, settings, 0);
    ASSERT_EQ(coms.size(), 16u);
    EXPECT_EQ(coms[4].path, ftdi);
    EXPECT_EQ(coms[4].identity, "FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001, ftdi_sio");
    EXPECT_FALSE(coms[4].CanUseStableName());
}

// Paths set by hand that the system lists as no serial device: the simulated keypad's
// pseudo-terminal is there, and said to be; a path with nothing behind it stays empty.
TEST(ComPortIdentity, PathsSetByHandSayWhatIsThere) {
    testsupport::FakeDeviceTree tree;
    tree.Workbench();
    tree.Write("/dev/pts/7", "");
    tree.Write("/dev/keypad-link", "");
    PortSettings settings;
    settings.SetPortPath(1, "/dev/pts/7");
    settings.SetPortPath(2, "/dev/pts/9");
    settings.SetPortPath(3, "/dev/keypad-link");
    const std::vector<ComPortIdentity> coms =
        DescribeComPorts(PortInventory(tree.Root()), settings, 0);
    EXPECT_EQ(coms[0].identity, "pseudo-terminal (virtual port)");
    EXPECT_EQ(coms[1].identity, "");
    EXPECT_EQ(coms[2].identity, "a device without a USB identity");
    EXPECT_FALSE(coms[0].CanUseStableName());
}

}  // namespace
}  // namespace loader
