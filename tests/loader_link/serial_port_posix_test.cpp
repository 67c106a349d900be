// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/serial_port_posix.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "tests/support/base/temp_folder.h"

namespace loader {
namespace {

// A pseudo-terminal: we hold the master as the "device", the port under test opens the slave.
class PseudoTerminal {
public:
    // slave_ is set only if posix_openpt, grantpt and unlockpt all succeed. An empty SlavePath
    // makes SetUp fail the test.
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            // The ptsname result is copied into a std::string straight away.
            slave_ = ptsname(master_);
        }
    }
    ~PseudoTerminal() { CloseMaster(); }
    const std::string& SlavePath() const { return slave_; }
    // Line settings ioctls on the master act on the slave.
    int MasterFd() const { return master_; }
    void Send(const std::string& bytes) {
        // A short write fails the calling test through ASSERT_EQ; this is why Send returns void.
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // O_NONBLOCK is set only for this one read, so an empty master returns at once instead of
    // hanging. A -1 from read becomes an empty string, and the old flags are restored afterwards.
    std::string Receive(int max) {
        std::string out(max, '\0');
        int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        ssize_t n = read(master_, out.data(), max);
        fcntl(master_, F_SETFL, flags);
        out.resize(n > 0 ? n : 0);
        return out;
    }
    // Closing is idempotent. Closing the master hangs up the slave, which is what the hang-up test
    // relies on.
    void CloseMaster() {
        if (master_ >= 0) {
            close(master_);
            master_ = -1;
        }
    }

private:
    int master_ = -1;
    std::string slave_;
};

int64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 since)
        .count();
}

class PosixPort : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(pty_.SlavePath().empty()); }
    PseudoTerminal pty_;
    // 115200 baud with 8 data bits; the B115200 check below depends on this rate.
    LineSettings line_{115200, 8, 0, 0};
};

TEST_F(PosixPort, OpenFailures) {
    PosixSerialPort port;
    EXPECT_EQ(port.Open("/nonexistent/tty", line_), SerialPort::OpenResult::kCannotOpen);
    // The errno of a failed open is kept in LastOpenError, here ENOENT for a missing path.
    EXPECT_EQ(port.LastOpenError(), ENOENT);
    EXPECT_EQ(port.Open("", line_), SerialPort::OpenResult::kCannotOpen);

    testsupport::TempFolder folder;
    const std::string file = folder.Write("not_a_tty", "x");
    // A regular file opens but is refused as not a character device, and the port stays closed.
    EXPECT_EQ(port.Open(file, line_), SerialPort::OpenResult::kNotCharDevice);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Probe(file));
}

TEST_F(PosixPort, RawLineWithoutFlowControl) {
    PosixSerialPort port;
    ASSERT_EQ(port.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
    // The slave's line settings are read through the master fd.
    termios tio{};
    ASSERT_EQ(tcgetattr(pty_.MasterFd(), &tio), 0);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR), 0u);
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
}

TEST_F(PosixPort, BytesPassUnchangedBothWays) {
    PosixSerialPort port;
    ASSERT_EQ(port.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
    // The length is given because the text holds a NUL. CR, LF, XON (0x11), XOFF (0x13) and 0xff
    // would be altered or swallowed by any translation or software flow control left on.
    const std::string bytes("\x40\x0d\r\n\x11\x13\xff\x00", 8);
    pty_.Send(bytes);
    uint8_t buffer[8] = {};
    EXPECT_EQ(port.Read(buffer, 8), 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), bytes);

    port.Write(reinterpret_cast<const uint8_t*>(bytes.data()), 8);
    // Flush pushes the bytes through before the master's non-blocking Receive looks for them.
    port.Flush();
    EXPECT_EQ(pty_.Receive(16), bytes);
}

TEST_F(PosixPort, ReadTimeOuts) {
    PosixSerialPort port;
    ASSERT_EQ(port.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
    uint8_t buffer[100];

    // Nothing arrives: 10 ms per requested byte in total.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, 16), 0);
    // With nothing arriving, the read waits 10 ms per requested byte, 16 x 10 = 160 ms, and
    // returns 0.
    EXPECT_GE(ElapsedMs(start), 160);

    // Three bytes, then silence: the 100 ms gap ends the read long before its 1000 ms.
    pty_.Send("abc");
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buffer, 100), 3);
    const int64_t elapsed = ElapsedMs(start);
    EXPECT_GE(elapsed, 100);
    // A 100-byte read has a 1000 ms budget, but a 100 ms silence after "abc" ends it early.
    EXPECT_LT(elapsed, 900);
}

TEST_F(PosixPort, HeldPortIsExclusiveAndFreedOnClose) {
    PosixSerialPort holder;
    ASSERT_EQ(holder.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
    PosixSerialPort other;
    // Probe fails while another PosixSerialPort holds the slave and reports EBUSY; Open fails too.
    EXPECT_FALSE(other.Probe(pty_.SlavePath()));
    EXPECT_EQ(other.LastOpenError(), EBUSY);
    EXPECT_EQ(other.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kCannotOpen);

    holder.Close();
    // Close releases the exclusive hold, so Probe succeeds again.
    EXPECT_TRUE(other.Probe(pty_.SlavePath()));
    // TIOCEXCL is cleared again, or an ordinary user could not open the slave any more.
    int fd = open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    int exclusive = -1;
    ASSERT_EQ(ioctl(fd, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    close(fd);
    EXPECT_EQ(other.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
}

// Another program that set the exclusive flag (without a lock) keeps its port: root may open
// it, so the flag is asked for, and the other program's flag survives our attempt.
TEST_F(PosixPort, PortMadeExclusiveByAnotherProgramIsRefusedAndItsFlagKept) {
    const int other = open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    // This simulates another program by setting TIOCEXCL directly on its own descriptor.
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    PosixSerialPort port;
    EXPECT_EQ(port.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kCannotOpen);
    EXPECT_EQ(port.LastOpenError(), EBUSY);
    EXPECT_FALSE(port.Probe(pty_.SlavePath()));
    EXPECT_EQ(port.LastOpenError(), EBUSY);
    int exclusive = 0;
    ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
    // Our failed Open and Probe must leave the other program's flag set.
    EXPECT_EQ(exclusive, 1);
    ioctl(other, TIOCNXCL);
    close(other);
    // Once the flag is cleared and that descriptor closed, our Open succeeds.
    EXPECT_EQ(port.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
}

TEST_F(PosixPort, HangUpEndsReadsAtOnce) {
    PosixSerialPort port;
    ASSERT_EQ(port.Open(pty_.SlavePath(), line_), SerialPort::OpenResult::kOpened);
    pty_.Send("x");
    pty_.CloseMaster();
    uint8_t buffer[100];
    auto start = std::chrono::steady_clock::now();
    int total = 0;
    // After the hang-up, at most the one byte sent before it can be read, and each read must
    // return at once.
    for (int i = 0; i < 50; ++i) {
        total += port.Read(buffer, 100);
    }
    EXPECT_LE(total, 1);
    EXPECT_LT(ElapsedMs(start), 1000);  // fifty 1000 ms reads would take 50 s
    port.Write(buffer, 10);             // must not block or crash
    port.Close();
}

}  // namespace
}  // namespace loader
