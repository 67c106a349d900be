// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace wire {

// Line settings for one open; stop bits and parity are the line codes of the port settings
// (stop bits: 0 one, 2 two; parity: 0 none, 1 odd, 2 even, 3 mark, 4 space).
struct LineSettings {
    int baudRate = 9600;
    int dataBits = 8;
    int stopBits = 0;
    int parity = 0;
};

// The platform's serial device, below the transport's protocol helpers. One object stands
// for the process's one port handle. The POSIX implementation talks to a tty; tests plug in
// the simulated device on a virtual clock.
class SerialPort {
public:
    enum class OpenResult { kOpened, kCannotOpen, kNotCharDevice };

    virtual ~SerialPort() = default;

    // Opens path exclusively, for reading and writing, and sets a raw 8-bit line with the
    // given settings, no flow control, DTR and RTS off, then purges both queues.
    virtual OpenResult Open(const std::string& path, const LineSettings& settings) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Opens exclusively without configuring, checks for a character device, closes again.
    virtual bool Probe(const std::string& path) = 0;
    // errno of the last failed open or probe (0 if none): lets callers explain EACCES.
    virtual int LastOpenError() const = 0;

    // One read of up to count bytes: returns when count bytes have arrived, when
    // 10 x count ms have passed in total, or when more than 100 ms pass between two bytes.
    // Returns the number of bytes read.
    virtual int Read(uint8_t* buffer, int count) = 0;
    // Writes all bytes in one call; the result is not examined by the protocol.
    virtual void Write(const uint8_t* data, int count) = 0;
    // Discards everything in the receive and transmit queues.
    virtual void Purge() = 0;
    // Waits until the transmit queue is written out.
    virtual void Flush() = 0;
    // Since the last open the line dropped: the device hung up or its node went away. A
    // missing reply then has that cause, not the device's silence.
    virtual bool LineDropped() const { return false; }
};

}  // namespace wire

// The loader's serial layers speak of the port as their own.
namespace loader {
using wire::LineSettings;
using wire::SerialPort;
}  // namespace loader
