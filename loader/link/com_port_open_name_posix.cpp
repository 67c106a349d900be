// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/com_port_path.h"

namespace loader {

// On this platform the open name is the Linux device path, so "Port Paths" entries apply.
std::string ComPortOpenName(int n, const std::map<int, std::string>& portPaths) {
    return LinuxComPortPath(n, portPaths);
}

}  // namespace loader
