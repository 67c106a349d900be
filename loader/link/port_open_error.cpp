// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_open_error.h"

#include <cerrno>
#include <cstring>

namespace loader {

// 0 means the open succeeded. Any errno not listed maps to kFailed. Both EACCES and EPERM count as
// no permission, and ENOTTY means the node opened but is not a serial device.
PortState ClassifyPortError(int error) {
    switch (error) {
        case 0:
            return PortState::kFree;
        case EBUSY:
        case EAGAIN:  // a lock taken without waiting (EWOULDBLOCK)
            return PortState::kBusy;
        case EACCES:
        case EPERM:
            return PortState::kNoPermission;
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
        case EIO:  // a serial node without hardware behind it
            return PortState::kMissing;
        case ENOTTY:
            return PortState::kNotSerial;
        default:
            return PortState::kFailed;
    }
}

// kFailed, and any value outside the enum, falls through to "error".
const char* PortStateName(PortState state) {
    switch (state) {
        case PortState::kFree:
            return "free";
        case PortState::kBusy:
            return "busy";
        case PortState::kNoPermission:
            return "no permission";
        case PortState::kMissing:
            return "missing";
        case PortState::kNotSerial:
            return "not a serial device";
        case PortState::kFailed:
            break;
    }
    return "error";
}

// Only free, not-serial and busy get fixed phrases; every other state falls through to the system
// text. EIO, classed as missing, gets a phrase of its own, such as "no device behind it
// (Input/output error)".
std::string PortErrorText(int error) {
    switch (ClassifyPortError(error)) {
        case PortState::kFree:
            return "cannot be opened";
        case PortState::kNotSerial:
            return "not a serial device";
        // The system's "Resource temporarily unavailable" does not say that someone has it.
        case PortState::kBusy:
            return kPortInUseText;
        default:
            break;
    }
    if (error == EIO) {
        return "no device behind it (" + std::string(std::strerror(error)) + ")";
    }
    return std::strerror(error);
}

}  // namespace loader
