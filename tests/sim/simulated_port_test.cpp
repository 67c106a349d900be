// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cerrno>

#include "sim_test_util.h"
#include "wire/device_commands.h"

namespace sim::test {
namespace {

namespace cmd = wire::cmd;

// A read that receives nothing waits 10 ms of virtual time per byte asked for. Asking for 16 bytes
// costs 160 ms, and a further one-byte read brings the total to 170.
TEST(SimulatedPort, ReadGivesUpAfterTenMsPerRequestedByte) {
    Bench bench;
    bench.Open();
    const int64_t start = bench.clock.NowMs();
    EXPECT_EQ(bench.ReadUpTo(16), Bytes{});
    EXPECT_EQ(bench.clock.NowMs() - start, 160);
    EXPECT_EQ(bench.ReadUpTo(1), Bytes{});
    EXPECT_EQ(bench.clock.NowMs() - start, 170);
}

TEST(SimulatedPort, RepliesTakeTenBitTimesAByte) {
    Bench bench;
    bench.Open();
    // 2 command bytes out and 16 reply bytes back at 9600 baud: 18 x 1.042 ms.
    int64_t start = bench.clock.NowMs();
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kVersionText}), 16).size(), 16u);
    // The 18 bytes at ten bits each at 9600 baud take 18 x 1.042 = 18.75 ms, which the clock shows
    // as 19.
    EXPECT_EQ(bench.clock.NowMs() - start, 19);

    Bench fast;
    // The config is changed, then the device is rebuilt from it. The port is opened at the same
    // 115200 baud, where 18 bytes take about 1.56 ms, shown as 2.
    fast.device.Config().baudRate = 115200;
    fast.device = DeviceModel(fast.device.Config());
    fast.Open(115200);
    start = fast.clock.NowMs();
    EXPECT_EQ(fast.Ask(B({0x40, cmd::kVersionText}), 16).size(), 16u);
    EXPECT_EQ(fast.clock.NowMs() - start, 2);
}

TEST(SimulatedPort, ReadStopsAtAGapOfMoreThan100MsAndTheNextReadGetsTheRest) {
    std::string error;
    FaultPlan faults;
    // The split fault sends the first 40 bytes of the 0x11 reply, waits 150 ms, then sends the
    // rest. That gap ends the first read at 40 of the 64 bytes asked, and the next read gets the
    // remaining 24.
    faults.Add(*ParseFault(FaultKind::kSplitReply, "11=40:150", error));
    Bench bench({}, faults);
    bench.Open();
    bench.Send(B({0x40, cmd::kReadBack, 0}));
    bench.clock.Sleep(20);
    EXPECT_EQ(bench.ReadUpTo(64).size(), 40u);
    EXPECT_EQ(bench.ReadUpTo(24).size(), 24u);
}

TEST(SimulatedPort, AnotherLineSpeedHearsNothing) {
    Bench bench;
    bench.Open(19200);
    // A speed mismatch means the device registers no command at all, not just an unanswered one.
    EXPECT_EQ(bench.Ask(B({0x40, cmd::kConnection}), 1), Bytes{});
    EXPECT_EQ(bench.device.CommandCount(cmd::kConnection), 0);
}

TEST(SimulatedPort, PurgeDropsWhatArrivedAndWhatWasNotYetSent) {
    Bench bench;
    bench.Open();
    bench.Send(B({0x40, cmd::kConnection}));
    bench.clock.Sleep(10);
    // After 10 ms the command has reached the device, so this Purge drops only its reply.
    bench.port.Purge();
    EXPECT_EQ(bench.ReadUpTo(1), Bytes{});
    bench.Send(B({0x40, cmd::kConnection}));
    bench.port.Purge();  // still in the transmit queue
    bench.clock.Sleep(10);
    EXPECT_EQ(bench.ReadUpTo(1), Bytes{});
    // A count of 1 shows the second command, purged while still queued, never reached the device.
    EXPECT_EQ(bench.device.CommandCount(cmd::kConnection), 1);
}

TEST(SimulatedPort, FlushWaitsForTheLine) {
    Bench bench;
    bench.Open();
    Bytes block(512, 0xA5);
    bench.Send(block);
    const int64_t start = bench.clock.NowMs();
    bench.port.Flush();
    EXPECT_EQ(bench.clock.NowMs() - start, 534);  // 512 x 1.042 ms
}

// SetDevicePath names the one path that opens, and any other fails with ENOENT. SetBusy makes
// Probe fail with EBUSY. SetNotCharDevice gives kNotCharDevice and leaves the port closed.
TEST(SimulatedPort, OpenAndProbeFailLikeAPortThatIsNotThere) {
    Bench bench;
    bench.port.SetDevicePath("/dev/ttyUSB0");
    loader::LineSettings settings;
    EXPECT_EQ(bench.port.Open("/dev/ttyUSB1", settings),
              loader::SerialPort::OpenResult::kCannotOpen);
    EXPECT_EQ(bench.port.LastOpenError(), ENOENT);
    EXPECT_FALSE(bench.port.Probe("/dev/ttyUSB1"));
    EXPECT_TRUE(bench.port.Probe("/dev/ttyUSB0"));

    bench.port.SetBusy(true);
    EXPECT_FALSE(bench.port.Probe("/dev/ttyUSB0"));
    EXPECT_EQ(bench.port.LastOpenError(), EBUSY);
    bench.port.SetBusy(false);

    bench.port.SetNotCharDevice(true);
    EXPECT_EQ(bench.port.Open("/dev/ttyUSB0", settings),
              loader::SerialPort::OpenResult::kNotCharDevice);
    EXPECT_FALSE(bench.port.IsOpen());
    bench.port.SetNotCharDevice(false);

    ASSERT_EQ(bench.port.Open("/dev/ttyUSB0", settings), loader::SerialPort::OpenResult::kOpened);
    // A second Open on an open port fails but keeps the first session open.
    EXPECT_EQ(bench.port.Open("/dev/ttyUSB0", settings),
              loader::SerialPort::OpenResult::kCannotOpen);
    EXPECT_TRUE(bench.port.IsOpen());
}

TEST(SimulatedPort, AHungUpDeviceEndsReadsAtOnceAndCannotBeReopened) {
    std::string error;
    FaultPlan faults;
    faults.Add(*ParseFault(FaultKind::kHangUp, "echo@2", error));
    Bench bench({}, faults);
    bench.Open();
    // With echo on, 7 is the first echoed byte and 8 the second, where the hang-up fault fires.
    bench.Send(B({0x40, cmd::kEcho, cmd::kEchoOn, 7}));
    bench.clock.Sleep(10);
    EXPECT_EQ(bench.ReadUpTo(1), B({7}));
    bench.Send(B({8}));
    const int64_t start = bench.clock.NowMs();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(bench.ReadUpTo(1), Bytes{});
    }
    // Unanswered one-byte reads would otherwise cost 10 ms each, 2000 ms for 200. The 2 ms bound
    // shows a hung-up line ends them at once.
    EXPECT_LE(bench.clock.NowMs() - start, 2);
    bench.port.Close();
    loader::LineSettings settings;
    EXPECT_EQ(bench.port.Open("/dev/ttyUSB0", settings),
              loader::SerialPort::OpenResult::kCannotOpen);
}

TEST(SimulatedPort, RecordsWritesAndPortEvents) {
    Bench bench;
    bench.Open();
    bench.clock.Sleep(5);
    bench.Send(B({0x40, 0x10}));
    bench.port.Close();
    ASSERT_EQ(bench.port.Writes().size(), 1u);
    // The write is stamped at 5 ms, the virtual time after the sleep that follows opening.
    EXPECT_EQ(bench.port.Writes()[0].timeMs, 5);
    EXPECT_EQ(bench.port.Written(), B({0x40, 0x10}));
    ASSERT_EQ(bench.port.Events().size(), 2u);
    EXPECT_EQ(bench.port.Events()[0].kind, SimulatedPort::EventKind::kOpen);
    EXPECT_EQ(bench.port.Events()[0].baud, 9600);
    EXPECT_EQ(bench.port.Events()[1].kind, SimulatedPort::EventKind::kClose);
}

}  // namespace
}  // namespace sim::test
