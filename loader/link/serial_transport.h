// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "loader/link/port_settings.h"
#include "wire/serial_port.h"

namespace loader {

// The thin layer under every serial exchange: opens and configures the configured COM port,
// paces writes, waits for reply bytes and closes the port again. No protocol knowledge.
// Settings are read at the moment of use, so a change takes effect at the next open.
class SerialTransport {
public:
    enum class OpenResult {
        kOpened,
        kAlreadyOpen,  // nothing changed
        kCannotOpen,
        kNotCharDevice,  // closed again
    };

    SerialTransport(SerialPort& port, common::Clock& clock, const PortSettings& settings);

    OpenResult OpenPort(int baud);
    void ClosePort();
    bool IsOpen() const { return port_.IsOpen(); }
    // True if COM port n opens exclusively and is a character device; closed again. Must not
    // be called while the port is open (returns false then).
    bool ProbePort(int n);
    // The device path (or name) OpenPort uses: the run's port target as it was given and
    // resolved, else the configured COM port's.
    std::string PortName() const;
    // The port as messages name it: "COM3 (/dev/ttyUSB0)", "/dev/ttyUSB0".
    std::string PortLabel() const;

    // Sleeps ms plus DownloadDelay (taken within 0 to 1000 ms whatever the settings hold),
    // counted from the start of the write just before it (if the last thing done was a
    // write), else from now.
    void ProtocolPause(int ms);
    // ProtocolPause(10), then up to 200 one-byte reads. True with the byte, false when all
    // came back empty.
    bool ReadReplyByte(uint8_t& byte);
    // One one-byte read (the port's time-out) while the pause after a write runs: the next
    // ProtocolPause still counts from that write. True with the byte.
    bool ReadDuringPause(uint8_t& byte);
    // Up to three one-byte reads, the third after ProtocolPause(30); then, should none have
    // delivered, more one-byte reads until 2 s plus DownloadDelay have passed since the start.
    bool ReadQuickReply(uint8_t& byte);

    // Each byte on its own, each followed by ProtocolPause(10).
    void WritePaced(const uint8_t* data, int count);
    void WritePaced(std::initializer_list<uint8_t> bytes);
    void WritePaced(std::string_view text);
    // All bytes in one write, no pauses.
    void WriteRaw(const uint8_t* data, int count);
    void WriteRaw(std::initializer_list<uint8_t> bytes);
    void WriteRaw(std::string_view text);

    // One read of up to count bytes (port time-outs: 10 ms per byte in total, 100 ms
    // between bytes); returns the number read.
    int ReadBlock(uint8_t* buffer, int count);
    void Purge();
    void Flush();

    const PortSettings& Settings() const { return settings_; }
    // errno of the last open that failed (0 if none).
    int LastOpenError() const { return port_.LastOpenError(); }
    common::Clock& Clock() { return clock_; }

private:
    int DelayMs() const;  // DownloadDelay within its bounds

    SerialPort& port_;
    common::Clock& clock_;
    const PortSettings& settings_;
    int64_t writeStartNs_ = -1;  // when the last operation was a write: its start
};

// Closes the transport's port when the operation leaves by any path.
class PortCloser {
public:
    explicit PortCloser(SerialTransport& transport) : transport_(transport) {}
    ~PortCloser() { transport_.ClosePort(); }
    PortCloser(const PortCloser&) = delete;
    PortCloser& operator=(const PortCloser&) = delete;

private:
    SerialTransport& transport_;
};

}  // namespace loader
