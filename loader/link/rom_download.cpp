#include "loader/link/rom_download.h"

#include <string>

#include "loader/link/block_transfer.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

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
    return Pick(fw, 0x6C00, 0xE800) + (k - 1) * cmd::kBlockSize;
}
int RomScreensAddress(uint8_t fw) {
    return Pick(fw, 0x7C00, 0xF800);
}

int DownloadRom(SerialTransport& transport, common::ProgressLog& log, const RomImage& rom,
                uint8_t firmwareVersion) {
    if (transport.OpenPort(transport.Settings().BaudRate) != SerialTransport::kOpened) {
        return kPortNotAvailable;
    }
    PortCloser closer(transport);

    transport.WriteRaw({cmd::kPrefix, cmd::kEcho, cmd::kEchoOff});
    transport.WriteRaw({cmd::kPrefix, cmd::kOpening});
    transport.WriteRaw(cmd::kTextReceiving);
    transport.WriteRaw(cmd::kRomBanner);

    // One section: its log line, then its block; the error carries the section's base.
    auto section = [&](const std::string& text, int address, const uint8_t* data, int count,
                       int errorBase) {
        log.LogProgress(text);
        int e = WriteFlashBlock(transport, log, address, data, count);
        return e == kBlockOk ? 0 : errorBase + e;
    };
    auto mark = [&] { transport.WriteRaw({cmd::kSectionMark}); };
    const uint8_t fw = firmwareVersion;

    if (int e = section("\r\n...Advanced properties", RomAdvancedAddress(fw), rom.advanced.data(),
                        kRomAdvancedSize, kRomAdvancedErrorBase)) {
        return e;
    }
    if (int e = section("\r\n...ROM NV properties", RomNvAddress(fw), rom.nv.data(), kRomNvSize,
                        kRomNvErrorBase)) {
        return e;
    }
    mark();
    if (int e =
            section("\r\n...ROM key attributes", RomKeyAttributesAddress(fw),
                    rom.keyAttributes.data(), kRomKeyAttributesSize, kRomKeyAttributesErrorBase)) {
        return e;
    }
    mark();
    for (int k = 1; k <= kRomKeyDataBlocks; ++k) {
        mark();
        if (int e =
                section("\r\n...ROM key data, block " + std::to_string(k) + " of 8",
                        RomKeyDataAddress(fw, k), rom.keyData.data() + (k - 1) * cmd::kBlockSize,
                        cmd::kBlockSize, kRomKeyDataErrorBase + 1000 * (k - 1))) {
            return e;
        }
    }
    mark();
    if (int e = section("\r\n...ROM screen data", RomScreensAddress(fw), rom.screens.data(),
                        kRomScreensSize, kRomScreensErrorBase)) {
        return e;
    }

    transport.ProtocolPause(1000);
    transport.WriteRaw(cmd::kTextRebooting);
    transport.WriteRaw({cmd::kPrefix, cmd::kRestart});
    transport.ProtocolPause(200);
    return 0;
}

}  // namespace loader
