// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/firmware_upgrade.h"

#include <algorithm>
#include <array>
#include <string>

#include "loader/link/block_transfer.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

// How many empty progress steps a skipped blank block logs, so the bar advances as far as a
// written block would move it.
constexpr int kEmptyBlockSteps = 5;

bool IsBootloader(const DeviceIdentity& identity) {
    // The bootloader is taken to be running when the version text contains kBootloaderMarker
    // anywhere.
    return identity.VersionText.find(kBootloaderMarker) != std::string::npos;
}

// The guard goes into the command only here, right before it is sent.
void SendGuarded(SerialTransport& transport, uint8_t command, const std::array<uint8_t, 2>& guard) {
    // Four bytes: the prefix, the command, then the two guard bytes.
    const std::array<uint8_t, 4> bytes = {cmd::kPrefix, command, guard[0], guard[1]};
    transport.WritePaced(bytes.data(), static_cast<int>(bytes.size()));
}

// Awaits a one-byte acknowledgement: kOk for the expected byte, refused or noAnswer otherwise.
UpgradeResult AwaitAck(SerialTransport& transport, uint8_t expected, UpgradeResult refused,
                       UpgradeResult noAnswer) {
    // The device acknowledges by echoing the command byte. A missing reply gives noAnswer; any
    // other byte gives refused.
    uint8_t reply = 0;
    if (!transport.ReadReplyByte(reply)) {
        return noAnswer;
    }
    return reply == expected ? UpgradeResult::kOk : refused;
}

bool IsBlank(const uint8_t* block) {
    // A block counts as blank only when all cmd::kBlockSize bytes are 0xFF, the value the full
    // erase leaves behind.
    return std::all_of(block, block + cmd::kBlockSize, [](uint8_t b) { return b == 0xFF; });
}

void RestartDevice(SerialTransport& transport) {
    transport.WritePaced({cmd::kPrefix, cmd::kRestart});
}

// The bootloader runs at the configured speed: enter it unless it already runs, then ask it
// to switch to 115200 baud, and check its answer at the new speed.
UpgradeResult SwitchToFastBootloader(SerialTransport& transport, common::ProgressLog& log,
                                     const DeviceIdentity& identity) {
    // First contact uses the configured speed, which is where the running firmware, or an already
    // running bootloader, listens.
    if (transport.OpenPort(transport.Settings().BaudRate) != SerialTransport::OpenResult::kOpened) {
        return UpgradeResult::kPortNotAvailable;
    }
    {
        // The port closes at the end of this scope, so that it can reopen at kFastBaud.
        PortCloser closer(transport);
        if (!IsBootloader(identity)) {
            log.LogProgress("\r\n...Switching to bootloader.");
            transport.WritePaced(cmd::kTextBootloaderStart);
            SendGuarded(transport, cmd::kEnterBootloader, cmd::kBootloaderGuard);
            if (UpgradeResult r =
                    AwaitAck(transport, cmd::kEnterBootloader, UpgradeResult::kEnterRefused,
                             UpgradeResult::kEnterNoAnswer);
                r != UpgradeResult::kOk) {
                return r;
            }
        }
        // No answer is read at the old speed. The 100 ms pause lets the device switch before the
        // port closes; its acknowledgement is then read after reopening at kFastBaud.
        transport.WritePaced({cmd::kPrefix, cmd::kSpeed, cmd::kSpeed115200});
        transport.ProtocolPause(100);
    }

    log.LogProgress("\r\n...Switching to fast speed.");
    if (transport.OpenPort(cmd::kFastBaud) != SerialTransport::OpenResult::kOpened) {
        return UpgradeResult::kPortNotAvailable;
    }
    PortCloser closer(transport);
    return AwaitAck(transport, cmd::kSpeed, UpgradeResult::kSpeedRefused,
                    UpgradeResult::kSpeedNoAnswer);
}

// Restarts a bootloader that is too old for the image. Plain sleeps: no DownloadDelay here.
void CancelForOldBootloader(SerialTransport& transport, common::ProgressLog& log) {
    log.LogProgress(
        "\r\n***THIS FIRMWARE REQUIRES BOOTLOADER v1.20 OR HIGHER.\r\n...Upgrade cancelled.");
    // The port is reopened at kFastBaud, the speed the bootloader was switched to, so that the
    // restart command reaches it.
    transport.Clock().Sleep(10);
    transport.OpenPort(cmd::kFastBaud);
    PortCloser closer(transport);
    transport.Clock().Sleep(100);
    RestartDevice(transport);
    transport.Clock().Sleep(100);
}

// After a failed block: erase all flash once more and restart the device.
UpgradeResult Recover(SerialTransport& transport, common::ProgressLog& log) {
    log.LogProgress("\r\n...erasing all flash.");
    // The erase answer alone decides the result, and the device is restarted either way. For
    // example, an echoed kEraseAll returns kBlockFailedErased.
    SendGuarded(transport, cmd::kEraseAll, cmd::kEraseAllGuard);
    UpgradeResult result =
        AwaitAck(transport, cmd::kEraseAll, UpgradeResult::kBlockFailedEraseRefused,
                 UpgradeResult::kBlockFailedEraseNoAnswer);
    RestartDevice(transport);
    transport.ProtocolPause(1000);
    return result == UpgradeResult::kOk ? UpgradeResult::kBlockFailedErased : result;
}

}  // namespace

UpgradeResult UpgradeFirmware(SerialTransport& transport, common::ProgressLog& log,
                              const UpgradeImage& image, DeviceIdentity& identity) {
    // The order matters: switch speed, identify at the new speed, check the bootloader's version,
    // erase everything, then program block by block.
    if (UpgradeResult r = SwitchToFastBootloader(transport, log, identity);
        r != UpgradeResult::kOk) {
        return r;
    }

    log.LogProgress("\r\n...Contacting bootloader.");
    // Identifies at 115200 baud and replaces identity; the bootloader and version checks below
    // read the new values.
    IdentifySerialDevice(transport, true, identity);
    if (!IsBootloader(identity)) {
        return UpgradeResult::kNotBootloader;
    }
    // For example, with bootloader 0x10, CanProgramHighImage(0x10) is false. An image that needs
    // the newer bootloader is then cancelled with kBootloaderTooOld before anything is erased.
    if (image.needsNewBootloader && !CanProgramHighImage(identity.FirmwareVersion)) {
        CancelForOldBootloader(transport, log);
        return UpgradeResult::kBootloaderTooOld;
    }

    // The closer keeps the port open at the fast speed until the function returns, including the
    // path through Recover.
    if (transport.OpenPort(cmd::kFastBaud) != SerialTransport::OpenResult::kOpened) {
        return UpgradeResult::kReopenFailed;
    }
    PortCloser closer(transport);
    log.LogProgress("\r\n...erasing all flash.");
    SendGuarded(transport, cmd::kEraseAll, cmd::kEraseAllGuard);
    if (UpgradeResult r = AwaitAck(transport, cmd::kEraseAll, UpgradeResult::kEraseRefused,
                                   UpgradeResult::kEraseNoAnswer);
        r != UpgradeResult::kOk) {
        return r;
    }

    log.LogProgress("\r\n...Programming");
    for (int j = 1; j <= kUpgradeBlocks; ++j) {
        // Block j starts at 0x1000 + (j - 1) × kBlockSize: block 1 at 0x1000, block 117 at 0x1000
        // + 116 × kBlockSize. image.flash is indexed by that absolute address.
        const int address = kUpgradeFirstAddress + (j - 1) * cmd::kBlockSize;
        log.LogProgress("\r\n...Flash data, block " + std::to_string(j) + " of " +
                        std::to_string(kUpgradeBlocks));
        transport.Clock().Sleep(10);
        const uint8_t* block = image.flash.data() + address;
        // Blank blocks are not sent, because the full erase has already left that flash at 0xFF.
        if (IsBlank(block)) {
            // The flash is erased already; step the bar as a transferred block would.
            for (int step = 0; step < kEmptyBlockSteps; ++step) {
                log.LogProgress("");
            }
            continue;
        }
        // The first block that fails ends programming. Recover then erases all flash and restarts,
        // and its result is returned.
        if (WriteFlashBlock(transport, log, address, block, cmd::kBlockSize) != BlockResult::kOk) {
            return Recover(transport, log);
        }
    }

    // After the last block, the device is restarted and given a second before success is reported.
    RestartDevice(transport);
    transport.ProtocolPause(1000);
    return UpgradeResult::kOk;
}

}  // namespace loader
