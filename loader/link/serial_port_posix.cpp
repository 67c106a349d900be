// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/serial_port_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#ifdef __linux__
#include <linux/serial.h>
#endif

#include "loader/link/port_interrupt.h"

namespace loader {

namespace {

// Per requested byte in total, and between two bytes: the read time-outs of the protocol.
constexpr int kTtyReadMsPerByte = 10;
constexpr int kTtyReadIntervalMs = 100;
// A write that cannot make progress for this long is abandoned; the protocol then sees a
// missing reply instead of hanging on a stuck line.
constexpr int kTtyWriteStallMs = 2000;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

speed_t BaudConstant(int baud) {
    switch (baud) {
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
#ifdef B460800
        case 460800:
            return B460800;
#endif
#ifdef B921600
        case 921600:
            return B921600;
#endif
        default:
            return B9600;
    }
}

void SetParity(termios& tio, int parity) {
    tio.c_cflag &= ~(PARENB | PARODD);
#ifdef CMSPAR
    tio.c_cflag &= ~CMSPAR;
#endif
    switch (parity) {
        case 1:  // odd
            tio.c_cflag |= PARENB | PARODD;
            break;
        case 2:  // even
            tio.c_cflag |= PARENB;
            break;
#ifdef CMSPAR
        case 3:  // mark: the parity bit is always 1
            tio.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case 4:  // space: always 0
            tio.c_cflag |= PARENB | CMSPAR;
            break;
#endif
        default:
            break;
    }
}

// Raw 8-bit line: no echo, no translation, no flow control. A pseudo-terminal may ignore
// parts of it (it forces 8 data bits); results are not examined.
void ConfigureLine(int fd, const LineSettings& settings) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        return;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= (settings.dataBits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
    if (settings.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    SetParity(tio, settings.parity);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed = BaudConstant(settings.baudRate);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);

    // DTR and RTS held off. A pseudo-terminal refuses modem lines (EINVAL/ENOTTY): fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);

#if defined(__linux__) && defined(ASYNC_LOW_LATENCY)
    // Without this a USB adapter's latency timer delays every echoed byte. Drivers that
    // refuse are fine.
    serial_struct serial{};
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        ioctl(fd, TIOCSSERIAL, &serial);
    }
#endif
}

// Another program holds the port exclusively. Root opens such a port all the same (the
// exclusive flag only stops others), so ask; where the system cannot tell, assume not.
bool HeldExclusivelyByOthers(int fd) {
#ifdef TIOCGEXCL
    int exclusive = 0;
    return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
    (void)fd;
    return false;
#endif
}

// Opens for reading and writing, without sharing: an advisory lock (which holds for root
// too) and TIOCEXCL (which stops other programs that do not lock). A port another program
// has locked or made exclusive is refused with EBUSY, and its flag is left alone. Returns
// the descriptor or -1 with errno set.
int OpenExclusive(const std::string& path, bool& isCharDevice) {
    isCharDevice = false;
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    auto refuse = [fd](int error) {
        ::close(fd);
        errno = error;
        return -1;
    };
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
    }
    struct stat st {};
    isCharDevice = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    if (isCharDevice) {
        if (HeldExclusivelyByOthers(fd)) {
            isCharDevice = false;
            return refuse(EBUSY);
        }
        // Known before exclusive mode is set, so that Ctrl+C at any moment clears it.
        RegisterOpenPort(fd);
        ioctl(fd, TIOCEXCL);
    }
    return fd;
}

// A pseudo-terminal keeps TIOCEXCL after the last close; clear the flag we set so others can
// open it.
void CloseExclusive(int fd) {
    ioctl(fd, TIOCNXCL);
    UnregisterOpenPort(fd);
    ::close(fd);
}

}  // namespace

PosixSerialPort::~PosixSerialPort() {
    Close();
}

SerialPort::OpenResult PosixSerialPort::Open(const std::string& path,
                                             const LineSettings& settings) {
    if (fd_ >= 0) {
        lastOpenError_ = EBUSY;
        return OpenResult::kCannotOpen;
    }
    bool isCharDevice = false;
    int fd = OpenExclusive(path, isCharDevice);
    if (fd < 0) {
        lastOpenError_ = errno;
        return OpenResult::kCannotOpen;
    }
    if (!isCharDevice) {
        ::close(fd);
        lastOpenError_ = ENOTTY;
        return OpenResult::kNotCharDevice;
    }
    lastOpenError_ = 0;
    ConfigureLine(fd, settings);
    tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    return OpenResult::kOpened;
}

void PosixSerialPort::Close() {
    if (fd_ >= 0) {
        CloseExclusive(fd_);
        fd_ = -1;
    }
}

bool PosixSerialPort::Probe(const std::string& path) {
    bool isCharDevice = false;
    int fd = OpenExclusive(path, isCharDevice);
    if (fd < 0) {
        lastOpenError_ = errno;
        return false;
    }
    lastOpenError_ = isCharDevice ? 0 : ENOTTY;
    if (isCharDevice) {
        CloseExclusive(fd);
    } else {
        ::close(fd);
    }
    return isCharDevice;
}

int PosixSerialPort::Read(uint8_t* buffer, int count) {
    if (fd_ < 0 || count <= 0) {
        return 0;
    }
    const int64_t deadline = NowMs() + static_cast<int64_t>(kTtyReadMsPerByte) * count;
    int got = 0;
    while (got < count) {
        const int64_t remaining = deadline - NowMs();
        if (remaining <= 0) {
            break;
        }
        // The interval time-out starts with the first byte, as on the serial drivers.
        const int timeout =
            static_cast<int>(got > 0 ? std::min<int64_t>(remaining, kTtyReadIntervalMs) : remaining);
        pollfd pfd{fd_, POLLIN, 0};
        int rc = poll(&pfd, 1, timeout);
        if (rc < 0 && errno == EINTR) {
            continue;
        }
        if (rc <= 0) {
            break;  // time-out
        }
        if ((pfd.revents & POLLIN) == 0) {
            break;  // hung up or failed: nothing more will come
        }
        ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<int>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;  // end of file or EIO after a hang-up
        }
    }
    return got;
}

void PosixSerialPort::Write(const uint8_t* data, int count) {
    if (fd_ < 0) {
        return;
    }
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, data + done, count - done);
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd_, POLLOUT, 0};
            if (poll(&pfd, 1, kTtyWriteStallMs) > 0 && (pfd.revents & POLLOUT) != 0) {
                continue;
            }
        }
        return;  // hung up, or stuck: the missing reply tells the protocol
    }
}

void PosixSerialPort::Purge() {
    if (fd_ >= 0) {
        tcflush(fd_, TCIOFLUSH);
    }
}

void PosixSerialPort::Flush() {
    if (fd_ >= 0) {
        tcdrain(fd_);
    }
}

}  // namespace loader
