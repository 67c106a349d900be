// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/serial_device_link.h"

#include "loader/link/com_port_path.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/port_open_error.h"
#include "loader/link/rom_download.h"
#include "loader/link/scanner_transfer.h"
#include "loader/link/user_image_download.h"

namespace loader {

// Only results that report the port as not available are rewritten. A target with no device path,
// such as a COM number without a mapping, names the COM port. Otherwise the system error is shown,
// as in "Cannot open COM3 (/dev/ttyUSB0): " followed by its text.
DeviceResult SerialDeviceLink::Explained(DeviceResult result) const {
    if (!result.PortNotAvailable()) {
        return result;
    }
    const PortTarget& port = transport_.Settings().Port;
    result.systemError = transport_.LastOpenError();
    result.reason = port.path.empty()
                        ? ComPortName(port.comPort) + " has no device path"
                        : "Cannot open " + port.Name() + ": " + PortErrorText(result.systemError);
    return result;
}

DeviceResult SerialDeviceLink::Identify(DeviceIdentity& identity) {
    IdentifySerialDevice(transport_, false, identity);
    if (!identity.PortOpened) {
        // Built with the same number, step and reason as NotOpened, so Explained rewrites it the
        // same way as the operations' results.
        return Explained({-1, "open", "the port could not be opened"});
    }
    if (identity.ConnectionLetter == 0) {
        // A zero ConnectionLetter after the port opened means nothing answered; this is reported
        // as a failure of the identify step.
        return {1, "identify", "no Brontel answered on " + transport_.PortLabel()};
    }
    return {};
}

DeviceResult SerialDeviceLink::ReadVersion(DeviceIdentity&) {
    // Reports success and leaves identity as the caller passed it.
    return {};
}

DeviceResult SerialDeviceLink::DownloadUserImage(common::ProgressLog& log, const uint8_t* image,
                                                 int length) {
    // Each operation below runs the free function on this link's transport, then passes its
    // described result through Explained.
    return Explained(loader::DownloadUserImage(transport_, log, image, length));
}

DeviceResult SerialDeviceLink::DownloadRom(common::ProgressLog& log, const RomImage& rom,
                                           uint8_t firmwareVersion) {
    return Explained(loader::DownloadRom(transport_, log, rom, firmwareVersion));
}

DeviceResult SerialDeviceLink::UpgradeFirmware(common::ProgressLog& log, const UpgradeImage& image,
                                               DeviceIdentity& identity) {
    return Explained(loader::UpgradeFirmware(transport_, log, image, identity));
}

DeviceResult SerialDeviceLink::TransferScanner(common::ProgressLog& log,
                                               const ScannerBlock& block) {
    return Explained(TransferScannerConfig(transport_, log, block));
}

DeviceResult SerialDeviceLink::EraseRom(uint8_t firmwareVersion) {
    return Explained(EraseRomSerial(transport_, firmwareVersion));
}

const RomEraseWords& SerialDeviceLink::EraseRomWords() const {
    // Built once on first call, so the returned reference stays valid for the program's life.
    static const RomEraseWords words{"Erase all settings back to factory defaults?",
                                     "\r\nErasing Brontel ROM content:", "\r\n...Erasing ROM.",
                                     "\r\n...ERASE COMPLETE.",
                                     "\r\n...ERASE FAILED. Recommend replugging Brontel."};
    return words;
}

DeviceResult SerialDeviceLink::EraseUser() {
    return Explained(EraseUserSerial(transport_));
}

}  // namespace loader
