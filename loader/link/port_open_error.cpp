#include "loader/link/port_open_error.h"

#include <cerrno>

namespace loader {

bool IsPortPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

bool IsPortInUseError(int error) {
    return error == EBUSY || error == EAGAIN;
}

std::string PortInUseText(const std::string& path) {
    return path + " is in use by another program";
}

}  // namespace loader
