// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/com_port_path.h"

namespace loader {

std::string ComPortName(int n) {
    return "COM" + std::to_string(n);
}

std::string WindowsComPortName(int n) {
    std::string name = ComPortName(n);
    return n <= 9 ? name : "\\\\.\\" + name;
}

std::string LinuxComPortPath(int n, const std::map<int, std::string>& portPaths) {
    if (auto it = portPaths.find(n); it != portPaths.end()) {
        return it->second;
    }
    // A "Port Paths" entry overrides even numbers inside these ranges. Each range counts from 0,
    // so COM6 is /dev/ttyUSB1 and COM12 is /dev/ttyACM1.
    if (n >= 1 && n <= 4) {
        return "/dev/ttyS" + std::to_string(n - 1);
    }
    if (n >= 5 && n <= 10) {
        return "/dev/ttyUSB" + std::to_string(n - 5);
    }
    if (n >= 11 && n <= kMaxComPort) {
        return "/dev/ttyACM" + std::to_string(n - 11);
    }
    return {};
}

}  // namespace loader
