// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

namespace loader {

inline constexpr int kMaxComPort = 16;

// "COM<n>": the one place a COM port's name is made.
std::string ComPortName(int n);

// The Windows name of COM port n: "COM9" up to 9, "\\.\COM10" from 10 on.
std::string WindowsComPortName(int n);

// The Linux device path of COM port n: the "Port Paths" entry for n if there is one,
// otherwise COM1-4 = /dev/ttyS0-3, COM5-10 = /dev/ttyUSB0-5, COM11-16 = /dev/ttyACM0-5.
// Empty for a number outside 1..16 without an entry (such a port never opens).
std::string LinuxComPortPath(int n, const std::map<int, std::string>& portPaths);

// The name this platform opens for COM port n.
std::string ComPortOpenName(int n, const std::map<int, std::string>& portPaths);

}  // namespace loader
