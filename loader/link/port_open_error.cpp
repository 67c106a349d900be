// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_open_error.h"

#include <cerrno>
#include <cstring>

namespace loader {

bool IsPortPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

bool IsPortInUseError(int error) {
    return error == EBUSY || error == EAGAIN;
}

std::string PortErrorText(int error) {
    if (error == 0) {
        return "cannot be opened";
    }
    if (error == ENOTTY) {
        return "not a serial device";
    }
    // The system's "Resource temporarily unavailable" does not say that someone has the port.
    if (IsPortInUseError(error)) {
        return "in use by another program";
    }
    return std::strerror(error);
}

}  // namespace loader
