// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/serial_transport.h"

#include <gtest/gtest.h>

#include <climits>

#include "loader/link/serial_port_posix.h"
#include "tests/support/link_fakes/scripted_serial_port.h"

namespace loader {
namespace {

using testsupport::ScriptedSerialPort;
using PortEvent = ScriptedSerialPort::Event;

class Transport : public ::testing::Test {
protected:
    // Members initialize in declaration order (clock_, settings_, port_, transport_), so
    // transport_ gets references to objects that already exist. COM3's path is set after
    // construction, so the transport must read the settings when it opens, not when it is built.
    Transport() : port_(clock_), transport_(port_, clock_, settings_) {
        settings_.SetComPort(3);
        settings_.SetPortPath(3, "/dev/pts/42");
    }

    common::VirtualClock clock_;
    PortSettings settings_;
    ScriptedSerialPort port_;
    SerialTransport transport_;
};

TEST_F(Transport, OpenUsesTheConfiguredPortAndLineSettings) {
    settings_.DataBits = 7;
    settings_.StopBits = kTwoStopBits;
    settings_.Parity = kParityMark;
    // OpenPort's baud argument replaces BaudRate; data bits, stop bits and parity come from the
    // settings.
    settings_.BaudRate = 2400;  // the caller's rate wins

    EXPECT_EQ(transport_.OpenPort(115200), SerialTransport::OpenResult::kOpened);
    EXPECT_EQ(port_.openedPath, "/dev/pts/42");
    EXPECT_EQ(port_.openedSettings.baudRate, 115200);
    EXPECT_EQ(port_.openedSettings.dataBits, 7);
    EXPECT_EQ(port_.openedSettings.stopBits, kTwoStopBits);
    EXPECT_EQ(port_.openedSettings.parity, kParityMark);
}

TEST_F(Transport, SecondOpenFailsAndLeavesTheFirstAlone) {
    ASSERT_EQ(transport_.OpenPort(9600), SerialTransport::OpenResult::kOpened);
    settings_.SetPortPath(3, "/dev/other");
    // The second open is refused without reopening, so the new path and the 19200 baud are
    // ignored. The first connection keeps working.
    EXPECT_EQ(transport_.OpenPort(19200), SerialTransport::OpenResult::kAlreadyOpen);
    EXPECT_EQ(port_.Count(PortEvent::kOpen), 1);
    EXPECT_EQ(port_.openedSettings.baudRate, 9600);
    EXPECT_TRUE(transport_.IsOpen());
    transport_.WriteRaw({0x40, 0x05});
    EXPECT_EQ(port_.Written(), (std::vector<uint8_t>{0x40, 0x05}));
}

TEST_F(Transport, OpenFailuresAreReported) {
    port_.openResult = SerialPort::OpenResult::kCannotOpen;
    EXPECT_EQ(transport_.OpenPort(9600), SerialTransport::OpenResult::kCannotOpen);
    port_.openResult = SerialPort::OpenResult::kNotCharDevice;
    EXPECT_EQ(transport_.OpenPort(9600), SerialTransport::OpenResult::kNotCharDevice);
    EXPECT_FALSE(transport_.IsOpen());
}

TEST_F(Transport, ComPortZeroDoesNotOpen) {
    PosixSerialPort posix;
    PortSettings settings;  // ComPort 0
    SerialTransport transport(posix, clock_, settings);
    // A default PortSettings has COM port 0 and no path, so even the real POSIX port reports
    // kCannotOpen and stays closed.
    EXPECT_EQ(transport.OpenPort(9600), SerialTransport::OpenResult::kCannotOpen);
    EXPECT_FALSE(transport.IsOpen());
}

TEST_F(Transport, ProbeUsesTheGivenNumberAndNeverWhileOpen) {
    settings_.SetPortPath(12, "/dev/pts/12");
    EXPECT_TRUE(transport_.ProbePort(12));
    EXPECT_TRUE(transport_.ProbePort(5));
    // ProbePort resolves the number it is given rather than the configured port: 12 through its
    // mapping, 5 through the default /dev/ttyUSB0.
    EXPECT_EQ(port_.probedPaths, (std::vector<std::string>{"/dev/pts/12", "/dev/ttyUSB0"}));

    transport_.OpenPort(9600);
    // While the port is open, probing is refused without touching the port.
    EXPECT_FALSE(transport_.ProbePort(12));
    EXPECT_EQ(port_.probedPaths.size(), 2u);
}

TEST_F(Transport, PausesAddTheDownloadDelay) {
    settings_.DownloadDelay = common::DownloadDelay::Clamped(50);
    transport_.ProtocolPause(10);
    // The pause is the requested 10 ms plus the 50 ms delay: 60.
    EXPECT_EQ(clock_.NowMs(), 60);
}

TEST_F(Transport, PausesTakeTheWholeDelayUpToItsLargest) {
    // Delays of 0 and 1000 ms are both taken whole, giving 10 and 1010 ms.
    for (const auto& [delay, slept] : {std::pair{0, 10}, std::pair{1000, 1010}}) {
        settings_.DownloadDelay = *common::DownloadDelay::FromMs(delay);
        const int64_t before = clock_.NowMs();
        transport_.ProtocolPause(10);
        EXPECT_EQ(clock_.NowMs() - before, slept) << delay;
    }
}

TEST_F(Transport, PacedTextTakesTenMsPlusDelayPerByte) {
    settings_.DownloadDelay = common::DownloadDelay::Clamped(50);
    transport_.OpenPort(9600);
    transport_.WritePaced(std::string_view("@CReceiving data: "));
    // Each of the 18 characters is its own write followed by 10 + 50 ms, so 18 x 60 = 1080 ms.
    EXPECT_EQ(clock_.NowMs(), 18 * 60);
    std::vector<int64_t> times;
    for (const PortEvent& e : port_.events) {
        if (e.kind == PortEvent::kWrite) {
            EXPECT_EQ(e.bytes.size(), 1u);
            times.push_back(e.atMs);
        }
    }
    ASSERT_EQ(times.size(), 18u);
    EXPECT_EQ(times[1] - times[0], 60);
}

TEST_F(Transport, PacedPausesCountFromEachWrite) {
    // A write that takes time (a busy machine) eats into its own pause, never into the next
    // byte's: the first write takes longer than the pause, so the second goes at once, and
    // the third still waits its full 10 ms after the second.
    const int writeMs[] = {25, 4, 0};
    int n = 0;
    // Each write advances the clock by its entry, simulating how long the write itself takes.
    port_.onWrite = [&](const std::vector<uint8_t>&) { clock_.Advance(writeMs[n++]); };
    transport_.OpenPort(9600);
    transport_.WritePaced({0x40, 0x45, 0x00});
    std::vector<int64_t> times;
    for (const PortEvent& e : port_.events) {
        if (e.kind == PortEvent::kWrite) {
            times.push_back(e.atMs);
        }
    }
    // Pauses run from each write's start. The first write starts at 0 and ends at 25, already past
    // its 10 ms pause. The second starts at 25 and takes 4, so it waits until 35. The third starts
    // at 35 and takes 0, so the clock ends at 45.
    EXPECT_EQ(times, (std::vector<int64_t>{0, 25, 35}));
    EXPECT_EQ(clock_.NowMs(), 45);
}

TEST_F(Transport, RawWriteIsOneWriteWithoutPause) {
    transport_.OpenPort(9600);
    transport_.WriteRaw({0x40, 0x13, 0x71});
    EXPECT_EQ(clock_.NowMs(), 0);
    EXPECT_EQ(port_.Count(PortEvent::kWrite), 1);
}

TEST_F(Transport, ReplyByteGivesUpAfterTwoHundredEmptyReads) {
    transport_.OpenPort(9600);
    uint8_t byte = 0;
    EXPECT_FALSE(transport_.ReadReplyByte(byte));
    EXPECT_EQ(port_.Count(PortEvent::kRead), 200);
    // A 10 ms pause before reading, then 200 empty reads of 10 ms each: 10 + 2000 = 2010 ms before
    // giving up.
    EXPECT_EQ(clock_.NowMs(), 10 + 200 * 10);
}

TEST_F(Transport, ReplyByteTakesTheFirstByte) {
    transport_.OpenPort(9600);
    port_.incoming = {0x13, 0x14};
    uint8_t byte = 0;
    EXPECT_TRUE(transport_.ReadReplyByte(byte));
    EXPECT_EQ(byte, 0x13);
    // The first byte is returned after a single read; the second is left unread.
    EXPECT_EQ(port_.Count(PortEvent::kRead), 1);
}

TEST_F(Transport, QuickReplyWaitsForALateReplyUpToTheBound) {
    // A reply in time is taken at once; a late one (a busy machine holds the receive path
    // back) is still taken; only a missing one fails, once the bound of 2 s plus the delay
    // has passed.
    struct Case {
        int arrivalMs;  // -1: never
        bool got;
        int reads;  // -1: not checked
        int64_t endMs;
    };
    const Case cases[] = {
        {0, true, 1, 0},
        {40, true, 3, 10 + 10 + 35},
        {1500, true, -1, 1505},
        {-1, false, -1, 2000 + 5},
    };
    // The observer pushes the reply byte the first time the virtual clock reaches `at`, then
    // disarms itself.
    struct Arrival : common::VirtualClock::Observer {
        ScriptedSerialPort* port = nullptr;
        int64_t at = -1;
        void TimeAdvanced(int64_t now) override {
            if (at >= 0 && now >= at) {
                port->incoming.push_back(0x16);
                at = -1;
            }
        }
    };
    settings_.DownloadDelay = common::DownloadDelay::Clamped(5);
    for (const Case& c : cases) {
        // The clock is reassigned rather than replaced, so the transport's reference sees the
        // reset to 0.
        clock_ = common::VirtualClock{};
        transport_.OpenPort(9600);
        // Events are cleared after the open so only this case's reads are counted.
        port_.events.clear();
        Arrival arrival;
        arrival.port = &port_;
        if (c.arrivalMs == 0) {
            port_.incoming.push_back(0x16);
        } else {
            arrival.at = c.arrivalMs;
        }
        clock_.SetObserver(&arrival);
        uint8_t byte = 0;
        EXPECT_EQ(transport_.ReadQuickReply(byte), c.got) << c.arrivalMs;
        EXPECT_EQ(byte, c.got ? 0x16 : 0) << c.arrivalMs;
        EXPECT_EQ(clock_.NowMs(), c.endMs) << c.arrivalMs;
        if (c.reads >= 0) {
            EXPECT_EQ(port_.Count(PortEvent::kRead), c.reads) << c.arrivalMs;
        }
        // The observer is detached before `arrival` goes out of scope at the end of the iteration.
        clock_.SetObserver(nullptr);
        transport_.ClosePort();
    }
}

TEST_F(Transport, ClosedPortIsNotTouched) {
    uint8_t buffer[4];
    transport_.WriteRaw({0x40, 0x04});
    EXPECT_EQ(transport_.ReadBlock(buffer, 4), 0);
    transport_.Purge();
    transport_.Flush();
    // On a closed port, writes, reads, purges and flushes do nothing and record no events; the
    // read returns 0.
    EXPECT_TRUE(port_.events.empty());
}

TEST_F(Transport, PortCloserClosesOnLeaving) {
    transport_.OpenPort(9600);
    { PortCloser closer(transport_); }
    EXPECT_FALSE(transport_.IsOpen());
    EXPECT_EQ(transport_.OpenPort(9600), SerialTransport::OpenResult::kOpened);
}

}  // namespace
}  // namespace loader
