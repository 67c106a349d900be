// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/com_port_path.h"

namespace loader {

// On Windows a COM name is the port itself: no "Port Paths" mapping.
std::string ComPortOpenName(int n, const std::map<int, std::string>& /*portPaths*/) {
    return WindowsComPortName(n);
}

}  // namespace loader
