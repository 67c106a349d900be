// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "loader/files/error_number.h"
#include "loader/link/device_identity.h"
#include "loader/link/device_result.h"
#include "loader/link/serial_transport.h"

namespace loader {

// Resets identity, then asks the device for its connection letter, texts, versions and
// status. With fast set the port is opened at 115200 baud, otherwise at BaudRate. Only the
// connection letter decides whether a device is present (ConnectionLetter != 0).
void IdentifySerialDevice(SerialTransport& transport, bool fast, DeviceIdentity& identity);

enum class EraseResult {
    kOk = 0,
    kPortNotAvailable = -1,
    kRefused = 1,   // the device refused (ROM) or reported a failed erase (user)
    kNoAnswer = 2,  // the device did not answer; not restarted
};
DeviceResult DescribeResult(EraseResult result);

// The two flash blocks that hold the ROM settings for this firmware.
int RomEraseFirstBlock(uint8_t firmwareVersion);

// Erases the advanced and NV property blocks of the ROM area.
EraseResult EraseRomSerial(SerialTransport& transport, uint8_t firmwareVersion);
// Erases the user area.
EraseResult EraseUserSerial(SerialTransport& transport);

}  // namespace loader
