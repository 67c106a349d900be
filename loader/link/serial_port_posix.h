// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "wire/serial_port.h"

namespace loader {

// SerialPort on a POSIX tty: termios raw line, poll for millisecond read time-outs, an
// exclusive open (flock plus TIOCEXCL, cleared again before close).
class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    OpenResult Open(const std::string& path, const LineSettings& settings) override;
    bool IsOpen() const override { return fd_ >= 0; }
    void Close() override;
    bool Probe(const std::string& path) override;
    int LastOpenError() const override { return lastOpenError_; }

    int Read(uint8_t* buffer, int count) override;
    void Write(const uint8_t* data, int count) override;
    void Purge() override;
    void Flush() override;
    bool LineDropped() const override { return dropped_; }

private:
    int fd_ = -1;
    bool dropped_ = false;
    int lastOpenError_ = 0;
};

}  // namespace loader
