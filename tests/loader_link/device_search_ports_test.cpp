// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/device_search_ports.h"

#include <gtest/gtest.h>

#include "tests/support/link_fakes/fake_serial_ports.h"

namespace loader {
namespace {

// The survey fills one entry per COM slot with its path, whether it is available and its open
// error. The final check shows it gets this from probing alone and never opens a port.
TEST(SurveyComPortsTest, ProbesAllSixteenPathsAndKeepsTheReason) {
    common::VirtualClock clock;
    testsupport::FakeSerialPorts ports(clock);
    ports.nodes["/dev/ttyS1"] = {};
    // Each fake node is {open error, connection letter}. COM5 is /dev/ttyUSB0 in the default
    // table, so states[4] carries EACCES.
    ports.nodes["/dev/ttyUSB0"] = {EACCES, 0};
    ports.nodes["/tmp/sim-pty"] = {};
    PortSettings settings;
    // Changing COM16's path shows the survey takes each slot's path from the settings.
    settings.SetPortPath(16, "/tmp/sim-pty");

    const std::vector<ComPortState> states = SurveyComPorts(ports, settings);

    ASSERT_EQ(states.size(), 16u);
    EXPECT_EQ(states[0].path, "/dev/ttyS0");
    EXPECT_FALSE(states[0].available);
    EXPECT_EQ(states[0].error, ENOENT);
    EXPECT_TRUE(states[1].available);
    EXPECT_EQ(states[1].error, 0);
    EXPECT_EQ(states[4].path, "/dev/ttyUSB0");
    EXPECT_EQ(states[4].error, EACCES);
    EXPECT_EQ(states[15].comPort, 16);
    EXPECT_EQ(states[15].path, "/tmp/sim-pty");
    EXPECT_TRUE(states[15].available);
    EXPECT_TRUE(ports.opened.empty());
}

}  // namespace
}  // namespace loader
