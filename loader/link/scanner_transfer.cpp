// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/scanner_transfer.h"

#include <algorithm>
#include <array>

#include "wire/device_commands.h"

namespace loader {

ScannerResult TransferScannerConfig(SerialTransport& transport, common::ProgressLog& log,
                                    const ScannerBlock& block) {
    // The read-back buffer holds at most a full block; a longer length would overrun it.
    const int length = std::clamp(block.length, 0, kScannerBlockSize);
    // Each step below fails with its own ScannerResult, and PortCloser closes the port on every
    // return.
    if (transport.OpenPort(transport.Settings().BaudRate) != SerialTransport::OpenResult::kOpened) {
        return ScannerResult::kPortNotAvailable;
    }
    PortCloser closer(transport);

    transport.WriteRaw({cmd::kPrefix, cmd::kEcho, cmd::kEchoOff});
    transport.WriteRaw({cmd::kPrefix, cmd::kOpening});
    transport.WriteRaw(cmd::kTextRxScanner);

    log.LogProgress("\r\n...Send data to Brontel");
    // The length goes high byte first: 300 is sent as 0x01, 0x2C.
    transport.WriteRaw({cmd::kPrefix, cmd::kScannerData, static_cast<uint8_t>(length >> 8),
                        static_cast<uint8_t>(length & 0xFF)});
    for (int i = 0; i < length; ++i) {
        // Each data byte goes in its own write call.
        transport.WriteRaw(block.data.data() + i, 1);
    }
    uint8_t reply = 0;
    if (!transport.ReadReplyByte(reply)) {
        return ScannerResult::kDataNoAnswer;
    }
    // The device accepts by replying with the command byte itself; any other byte counts as a
    // refusal.
    if (reply != cmd::kScannerData) {
        return ScannerResult::kDataRefused;
    }

    log.LogProgress("\r\n...Verify sent data");
    transport.WriteRaw({cmd::kPrefix, cmd::kScannerRead});
    transport.ProtocolPause(100);
    std::array<uint8_t, kScannerBlockSize> readBack{};
    // Fewer bytes than were sent means a short read-back. Only the first length bytes are
    // compared.
    if (transport.ReadBlock(readBack.data(), length) < length) {
        return ScannerResult::kShortReadBack;
    }
    if (!std::equal(readBack.begin(), readBack.begin() + length, block.data.begin())) {
        return ScannerResult::kReadBackDiffers;
    }

    log.LogProgress("\r\n...Burn scanner settings");
    transport.WriteRaw({cmd::kPrefix, cmd::kScannerBurn});
    transport.ProtocolPause(100);
    if (!transport.ReadReplyByte(reply)) {
        return ScannerResult::kBurnNoAnswer;
    }
    if (reply != cmd::kScannerBurn) {
        return ScannerResult::kBurnRefused;
    }

    // The restart is sent paced, then the device gets a second before the port closes.
    transport.WritePaced({cmd::kPrefix, cmd::kRestart});
    transport.ProtocolPause(1000);
    return ScannerResult::kOk;
}

}  // namespace loader
