// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>
#include <cstring>

#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

constexpr int kReplyPause = 100;
// The lengths asked of each reply. The status reply is six hex characters, parsed below.
constexpr int kVersionTextLength = 16;
constexpr int kInfoTextLength = 32;
constexpr int kSuffixTextLength = 8;
constexpr int kStatusDigits = 6;

// Device texts end at their first zero byte, if any.
std::string TextUpToZero(const uint8_t* bytes, int count) {
    // Stops at the first zero byte, or keeps all count bytes when there is none. Bytes "AB\0CD"
    // with count 5 give "AB".
    const void* zero = std::memchr(bytes, 0, count);
    int length = zero ? static_cast<int>(static_cast<const uint8_t*>(zero) - bytes) : count;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The status reply read as "%x" reads it: blanks skipped, stops at the first non-digit.
int ParseStatusFlags(const uint8_t* digits) {
    // Zero-filled one past the six digits, so sscanf sees a terminated string. " 1A0  " gives
    // 0x1A0. A reply that does not start, after blanks, with a hex digit makes sscanf fail, giving
    // 0.
    char text[kStatusDigits + 1] = {};
    std::memcpy(text, digits, kStatusDigits);
    unsigned int value = 0;
    if (std::sscanf(text, "%x", &value) != 1) {
        return 0;
    }
    return static_cast<int>(value);
}

// Sends a command, waits for the device to prepare its text, and reads up to count bytes.
int AskBlock(SerialTransport& transport, uint8_t command, uint8_t* buffer, int count) {
    // Paced writes are used throughout identification; the reply is read only after the pause.
    transport.WritePaced({cmd::kPrefix, command});
    transport.ProtocolPause(kReplyPause);
    return transport.ReadBlock(buffer, count);
}

}  // namespace

void IdentifySerialDevice(SerialTransport& transport, bool fast, DeviceIdentity& identity) {
    // Resetting first means a failed open leaves PortOpened false, and a silent device leaves
    // ConnectionLetter 0.
    identity = DeviceIdentity{};
    // fast opens at kFastBaud instead of the configured rate.
    int baud = fast ? cmd::kFastBaud : transport.Settings().BaudRate;
    if (transport.OpenPort(baud) != SerialTransport::OpenResult::kOpened) {
        return;
    }
    PortCloser closer(transport);
    identity.PortOpened = true;

    transport.WritePaced({cmd::kPrefix, cmd::kEcho, cmd::kEchoOff});
    transport.ProtocolPause(10);
    // The purge after echo off discards earlier input, so the first byte read is the connection
    // reply.
    transport.Purge();

    uint8_t byte = 0;
    transport.WritePaced({cmd::kPrefix, cmd::kConnection});
    if (!transport.ReadReplyByte(byte)) {
        return;  // no device
    }
    identity.ConnectionLetter = byte;

    transport.Purge();
    // Sized for the longest reply, 32 bytes, and reused for every query; each query overwrites
    // only the bytes it reads.
    uint8_t buffer[kInfoTextLength] = {};
    // The version text is kept only when all 16 bytes came, but the info text is kept with
    // whatever arrived, cut to the bytes received. A query that fails leaves its field at the
    // default, and the later queries still run.
    if (AskBlock(transport, cmd::kVersionText, buffer, kVersionTextLength) == kVersionTextLength) {
        identity.VersionText = TextUpToZero(buffer, kVersionTextLength);
    }
    if (int got = AskBlock(transport, cmd::kInfoText, buffer, kInfoTextLength); got > 0) {
        identity.InfoText = TextUpToZero(buffer, got);
    }

    transport.WritePaced({cmd::kPrefix, cmd::kFirmwareVersion});
    if (transport.ReadReplyByte(byte)) {
        identity.FirmwareVersion = byte;
    }
    if (AskBlock(transport, cmd::kHardwareWord, buffer, 2) == 2) {
        // Big-endian: reply bytes 0x12 0x34 give 0x1234.
        identity.HardwareWord = static_cast<uint16_t>(buffer[0] << 8 | buffer[1]);
    }
    transport.WritePaced({cmd::kPrefix, cmd::kBootloaderState});
    if (transport.ReadReplyByte(byte)) {
        identity.BootloaderState = byte;
    }
    // Parsed only when all six digits arrived; otherwise StatusFlags stays 0.
    if (AskBlock(transport, cmd::kStatusFlags, buffer, kStatusDigits) == kStatusDigits) {
        identity.StatusFlags = ParseStatusFlags(buffer);
    }
    if (AskBlock(transport, cmd::kSuffixText, buffer, kSuffixTextLength) == kSuffixTextLength) {
        identity.SuffixText = TextUpToZero(buffer, kSuffixTextLength);
    }

    // Only firmware versions chosen by EndsIdentifyWithB get the B command. The status-text
    // command and a 200 pause end every contact that reached a device.
    if (EndsIdentifyWithB(identity.FirmwareVersion)) {
        transport.WritePaced({cmd::kPrefix, cmd::kB, cmd::kBAfterIdentify});
    }
    transport.WritePaced({cmd::kPrefix, cmd::kStatusText});
    transport.ProtocolPause(200);
}

}  // namespace loader
