// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/rom_download.h"

#include <string>

#include "loader/link/block_transfer.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

// Picks the second address set when IsV6Hardware accepts the firmware version, otherwise the
// first.
int Pick(uint8_t firmwareVersion, int low, int high) {
    return IsV6Hardware(firmwareVersion) ? high : low;
}

}  // namespace

int RomAdvancedAddress(uint8_t fw) {
    return Pick(fw, 0x6600, 0xE200);
}
int RomNvAddress(uint8_t fw) {
    return Pick(fw, 0x6800, 0xE400);
}
int RomKeyAttributesAddress(uint8_t fw) {
    return Pick(fw, 0x6A00, 0xE600);
}
int RomKeyDataAddress(uint8_t fw, int k) {
    // k counts from 1, so block 1 starts at the section's base and block 3 starts two block sizes
    // higher.
    return Pick(fw, 0x6C00, 0xE800) + (k - 1) * cmd::kBlockSize;
}
int RomScreensAddress(uint8_t fw) {
    return Pick(fw, 0x7C00, 0xF800);
}

RomDownloadResult DownloadRom(SerialTransport& transport, common::ProgressLog& log,
                              const RomImage& rom, uint8_t firmwareVersion) {
    // Opens at the configured baud rate; PortCloser then closes the port on every return below,
    // including each early failure.
    if (transport.OpenPort(transport.Settings().BaudRate) != SerialTransport::OpenResult::kOpened) {
        return RomDownloadResult::kPortNotAvailable;
    }
    PortCloser closer(transport);

    // The preamble that opens a ROM download: echo off, opening command, then the two text lines.
    transport.WriteRaw({cmd::kPrefix, cmd::kEcho, cmd::kEchoOff});
    transport.WriteRaw({cmd::kPrefix, cmd::kOpening});
    transport.WriteRaw(cmd::kTextReceiving);
    transport.WriteRaw(cmd::kRomBanner);

    // One section: its log line, then its block; the error carries the section's base.
    auto section = [&](const std::string& text, int address, const uint8_t* data, int count,
                       RomDownloadResult failed, int keyDataBlock = 1) {
        log.LogProgress(text);
        // Writes one flash block at the section's address. On failure the section's base is added
        // to the block's code, plus 1000 x (k - 1) for key data, which DescribeResult later splits
        // back apart.
        const BlockResult e = WriteFlashBlock(transport, log, address, data, count);
        return e == BlockResult::kOk ? RomDownloadResult::kOk
                                     : RomSectionFailure(failed, e, keyDataBlock);
    };
    constexpr auto kOk = RomDownloadResult::kOk;
    // Sends the single section-mark byte. Marks go after NV and after key attributes, before each
    // key data block, and before the screens.
    auto mark = [&] { transport.WriteRaw({cmd::kSectionMark}); };
    const uint8_t fw = firmwareVersion;

    // Sections go strictly in order, and the first failure stops the download with its
    // section-plus-block number, so later sections are never written.
    if (RomDownloadResult e =
            section("\r\n...Advanced properties", RomAdvancedAddress(fw), rom.advanced.data(),
                    kRomAdvancedSize, RomDownloadResult::kAdvancedFailed);
        e != kOk) {
        return e;
    }
    if (RomDownloadResult e = section("\r\n...ROM NV properties", RomNvAddress(fw), rom.nv.data(),
                                      kRomNvSize, RomDownloadResult::kNvFailed);
        e != kOk) {
        return e;
    }
    mark();
    if (RomDownloadResult e = section("\r\n...ROM key attributes", RomKeyAttributesAddress(fw),
                                      rom.keyAttributes.data(), kRomKeyAttributesSize,
                                      RomDownloadResult::kKeyAttributesFailed);
        e != kOk) {
        return e;
    }
    mark();
    for (int k = 1; k <= kRomKeyDataBlocks; ++k) {
        mark();
        if (RomDownloadResult e =
                section("\r\n...ROM key data, block " + std::to_string(k) + " of 8",
                        RomKeyDataAddress(fw, k), rom.keyData.data() + (k - 1) * cmd::kBlockSize,
                        cmd::kBlockSize, RomDownloadResult::kKeyDataFailed, k);
            e != kOk) {
            return e;
        }
    }
    mark();
    if (RomDownloadResult e =
            section("\r\n...ROM screen data", RomScreensAddress(fw), rom.screens.data(),
                    kRomScreensSize, RomDownloadResult::kScreensFailed);
        e != kOk) {
        return e;
    }

    // Waits after the screens, then sends the rebooting text and the restart command. The result
    // is kOk without waiting for any reply.
    transport.ProtocolPause(1000);
    transport.WriteRaw(cmd::kTextRebooting);
    transport.WriteRaw({cmd::kPrefix, cmd::kRestart});
    transport.ProtocolPause(200);
    return kOk;
}

}  // namespace loader
