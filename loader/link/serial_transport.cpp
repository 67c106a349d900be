// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/serial_transport.h"

#include "common/download_delay.h"
#include "loader/link/com_port_path.h"

namespace loader {

namespace {
constexpr int kReplyReads = 200;
constexpr int kBytePause = 10;
constexpr int kQuickReplyPause = 30;
// No healthy device takes longer than this to answer (the reply-byte wait allows as much).
// A busy machine can hold a reply in the receive path for well over the quick wait.
constexpr int kLateReplyBoundMs = 2000;
}  // namespace

SerialTransport::SerialTransport(SerialPort& port, common::Clock& clock,
                                 const PortSettings& settings)
    : port_(port), clock_(clock), settings_(settings) {}

int SerialTransport::DelayMs() const {
    return settings_.DownloadDelay.Ms();
}

std::string SerialTransport::PortName() const {
    return settings_.Port.path;
}

std::string SerialTransport::PortLabel() const {
    return settings_.Port.Name();
}

SerialTransport::OpenResult SerialTransport::OpenPort(int baud) {
    if (port_.IsOpen()) {
        return OpenResult::kAlreadyOpen;
    }
    writeStartNs_ = -1;
    LineSettings line;
    line.baudRate = baud;
    line.dataBits = settings_.DataBits;
    line.stopBits = settings_.StopBits;
    line.parity = settings_.Parity;
    switch (port_.Open(PortName(), line)) {
        case SerialPort::OpenResult::kOpened:
            return OpenResult::kOpened;
        case SerialPort::OpenResult::kNotCharDevice:
            return OpenResult::kNotCharDevice;
        default:
            return OpenResult::kCannotOpen;
    }
}

void SerialTransport::ClosePort() {
    writeStartNs_ = -1;
    if (port_.IsOpen()) {
        port_.Close();
    }
}

bool SerialTransport::ProbePort(int n) {
    if (port_.IsOpen()) {
        return false;
    }
    return port_.Probe(ComPortOpenName(n, settings_.PortPaths));
}

void SerialTransport::ProtocolPause(int ms) {
    // A pause right after a write counts from the write: the time the write itself took
    // (longer on a busy machine) is part of the pause, not added to it. Each pause has its
    // own start, so one late wake-up never makes the following bytes go back to back.
    const int64_t from = writeStartNs_ >= 0 ? writeStartNs_ : clock_.NowNs();
    writeStartNs_ = -1;
    clock_.SleepUntilNs(from + static_cast<int64_t>(ms + DelayMs()) * common::Clock::kNsPerMs);
}

bool SerialTransport::ReadReplyByte(uint8_t& byte) {
    ProtocolPause(kBytePause);
    for (int i = 0; i < kReplyReads; ++i) {
        if (ReadBlock(&byte, 1) == 1) {
            return true;
        }
    }
    return false;
}

bool SerialTransport::ReadDuringPause(uint8_t& byte) {
    const int64_t writeStart = writeStartNs_;
    const bool got = ReadBlock(&byte, 1) == 1;
    writeStartNs_ = writeStart;
    return got;
}

bool SerialTransport::ReadQuickReply(uint8_t& byte) {
    const int64_t deadline = clock_.NowMs() + kLateReplyBoundMs + DelayMs();
    if (ReadBlock(&byte, 1) == 1 || ReadBlock(&byte, 1) == 1) {
        return true;
    }
    ProtocolPause(kQuickReplyPause);
    if (ReadBlock(&byte, 1) == 1) {
        return true;
    }
    // Late is not missing: keep listening up to the bound, so that a transfer the device
    // received whole is not reported as failed. One that answers in time is not slowed.
    while (clock_.NowMs() < deadline) {
        const int64_t before = clock_.NowMs();
        if (ReadBlock(&byte, 1) == 1) {
            return true;
        }
        if (clock_.NowMs() == before) {
            return false;  // the read did not even wait: the line is gone
        }
    }
    return false;
}

void SerialTransport::WritePaced(const uint8_t* data, int count) {
    for (int i = 0; i < count; ++i) {
        WriteRaw(data + i, 1);
        ProtocolPause(kBytePause);
    }
}

void SerialTransport::WritePaced(std::initializer_list<uint8_t> bytes) {
    WritePaced(bytes.begin(), static_cast<int>(bytes.size()));
}

void SerialTransport::WritePaced(std::string_view text) {
    WritePaced(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

void SerialTransport::WriteRaw(const uint8_t* data, int count) {
    // A sequence that goes on after a failed open writes nowhere.
    if (count > 0 && port_.IsOpen()) {
        writeStartNs_ = clock_.NowNs();
        port_.Write(data, count);
    }
}

void SerialTransport::WriteRaw(std::initializer_list<uint8_t> bytes) {
    WriteRaw(bytes.begin(), static_cast<int>(bytes.size()));
}

void SerialTransport::WriteRaw(std::string_view text) {
    WriteRaw(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

int SerialTransport::ReadBlock(uint8_t* buffer, int count) {
    writeStartNs_ = -1;
    return count > 0 && port_.IsOpen() ? port_.Read(buffer, count) : 0;
}

void SerialTransport::Purge() {
    writeStartNs_ = -1;
    if (port_.IsOpen()) {
        port_.Purge();
    }
}

void SerialTransport::Flush() {
    writeStartNs_ = -1;
    if (port_.IsOpen()) {
        port_.Flush();
    }
}

}  // namespace loader
