// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

// A ROM erase clears two consecutive blocks, starting at one of these two, chosen by the firmware
// version.
constexpr int kRomLowFirstBlock = 0x33;   // address 0x6600
constexpr int kRomHighFirstBlock = 0x71;  // address 0xE200
constexpr int kStepPause = 200;

// Opens the port and tells the device that an erase begins, with its status text.
bool StartErase(SerialTransport& transport, std::string_view statusText) {
    // Always opens at the configured baud rate; identification can use the fast rate instead.
    if (transport.OpenPort(transport.Settings().BaudRate) != SerialTransport::OpenResult::kOpened) {
        return false;
    }
    // Echo is turned off before the opening command, and the status text follows as raw bytes.
    transport.WriteRaw({cmd::kPrefix, cmd::kEcho, cmd::kEchoOff});
    transport.WriteRaw({cmd::kPrefix, cmd::kOpening});
    transport.WriteRaw(statusText);
    transport.ProtocolPause(kStepPause);
    return true;
}

// Every erase that got a reply from the device ends here with the rebooting text and the restart
// command. A no-answer result returns without restarting.
void Restart(SerialTransport& transport) {
    transport.WriteRaw(cmd::kTextRebooting);
    transport.WriteRaw({cmd::kPrefix, cmd::kRestart});
    transport.ProtocolPause(kStepPause);
}

// Erases one ROM block; kOk when acknowledged.
EraseResult EraseRomBlock(SerialTransport& transport, int block) {
    transport.WriteRaw({cmd::kPrefix, cmd::kEraseBlock, static_cast<uint8_t>(block)});
    transport.ProtocolPause(kStepPause);
    uint8_t reply = 0;
    if (!transport.ReadQuickReply(reply)) {
        return EraseResult::kNoAnswer;
    }
    return reply == cmd::kEraseBlock ? EraseResult::kOk : EraseResult::kRefused;
}

}  // namespace

int RomEraseFirstBlock(uint8_t firmwareVersion) {
    return IsV6Hardware(firmwareVersion) ? kRomHighFirstBlock : kRomLowFirstBlock;
}

EraseResult EraseRomSerial(SerialTransport& transport, uint8_t firmwareVersion) {
    if (!StartErase(transport, cmd::kTextErasingRom1)) {
        return EraseResult::kPortNotAvailable;
    }
    // Made only after the port opened, so a failed open returns without it.
    PortCloser closer(transport);
    const int first = RomEraseFirstBlock(firmwareVersion);

    // The second block is tried only when the first was acknowledged. A refusal of either block
    // leads to the fail text and the restart.
    EraseResult result = EraseRomBlock(transport, first);
    if (result == EraseResult::kOk) {
        transport.WriteRaw(cmd::kTextErasingRom2);
        transport.ProtocolPause(kStepPause);
        result = EraseRomBlock(transport, first + 1);
    }
    // No answer returns at once: no done or fail text is sent and there is no restart.
    if (result == EraseResult::kNoAnswer) {
        return result;
    }
    if (result == EraseResult::kOk) {
        transport.WriteRaw(cmd::kTextEraseRomDone);
    } else {
        transport.WriteRaw(cmd::kTextEraseRomFail);
        // After the fail text comes the B command with its failed-erase argument, as
        // EraseUserSerial also does.
        transport.WriteRaw({cmd::kPrefix, cmd::kB, cmd::kBAfterFailedErase});
    }
    // The device gets 1000 between the outcome text and the restart; a refused user erase waits
    // 2000 instead.
    transport.ProtocolPause(1000);
    Restart(transport);
    return result;
}

EraseResult EraseUserSerial(SerialTransport& transport) {
    if (!StartErase(transport, cmd::kTextErasingUser)) {
        return EraseResult::kPortNotAvailable;
    }
    PortCloser closer(transport);

    transport.WriteRaw({cmd::kPrefix, cmd::kEraseUser, cmd::kEraseUserArg});
    transport.ProtocolPause(kStepPause);
    uint8_t reply = 0;
    if (!transport.ReadQuickReply(reply)) {
        return EraseResult::kNoAnswer;
    }
    EraseResult result = EraseResult::kOk;
    // The erase is acknowledged by an echo of kEraseUser. Any other byte means kRefused, which
    // still sends the fail text and restarts.
    if (reply == cmd::kEraseUser) {
        transport.WriteRaw(cmd::kTextEraseUserDone);
        transport.ProtocolPause(1000);
    } else {
        transport.WriteRaw(cmd::kTextEraseUserFail);
        transport.WriteRaw({cmd::kPrefix, cmd::kB, cmd::kBAfterFailedErase});
        transport.ProtocolPause(2000);
        result = EraseResult::kRefused;
    }
    Restart(transport);
    return result;
}

}  // namespace loader
