// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_open_error.h"

#include <cerrno>
#include <cstring>

namespace loader {

PortErrorKind ClassifyPortError(int error) {
    switch (error) {
        case 0:
            return PortErrorKind::kNone;
        case EBUSY:
        case EAGAIN:  // a lock taken without waiting (EWOULDBLOCK)
            return PortErrorKind::kBusy;
        case EACCES:
        case EPERM:
            return PortErrorKind::kNoPermission;
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
        case EIO:  // a serial node without hardware behind it
            return PortErrorKind::kMissing;
        case ENOTTY:
            return PortErrorKind::kNotSerial;
        default:
            return PortErrorKind::kOther;
    }
}

std::string PortErrorText(int error) {
    switch (ClassifyPortError(error)) {
        case PortErrorKind::kNone:
            return "cannot be opened";
        case PortErrorKind::kNotSerial:
            return "not a serial device";
        // The system's "Resource temporarily unavailable" does not say that someone has it.
        case PortErrorKind::kBusy:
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
