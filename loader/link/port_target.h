// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace loader {

// A port given by what the device behind it is rather than by its name:
// usb:VID:PID[:SERIAL], ids in hexadecimal as lsusb shows them.
struct UsbPortSpec {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::optional<std::string> serial;
};

// Reads "usb:16c0:0483" or "usb:16c0:0483:K00042" (the prefix in any case); nothing when the
// text is no such spec.
std::optional<UsbPortSpec> ParseUsbPortSpec(const std::string& text);

// The highest COM number a user may give; above COM16 only with a "Port Paths" entry.
inline constexpr int kHighestComPort = 255;

// The port a user named for a run, read once where it is given and carried as it is to the
// transport and into every message. The device path is filled in when it is resolved: at
// once for a path, from the COM number's mapping for COMn, by looking for usb: and auto.
struct PortTarget {
    enum class Kind { kComPort, kPath, kUsb, kAuto };

    Kind kind = Kind::kComPort;
    std::string given;  // as the user wrote it
    int comPort = 0;    // kComPort: 1 to 255
    std::string path;   // the device path it resolved to; empty until then
    std::optional<UsbPortSpec> usb;

    // How every message names it: as given, with what it resolved to when that says more:
    // "COM3 (/dev/ttyUSB0)", "/dev/ttyUSB0", "usb:0403:6001 (/dev/ttyUSB0)".
    std::string Name() const;
    // Needs a look at the system's ports before it can be opened.
    bool NeedsSearch() const { return kind == Kind::kUsb || kind == Kind::kAuto; }

    static PortTarget ComPort(int n);
    // A device path found by the program itself (a search, a workbench), named as it is.
    static PortTarget DevicePath(const std::string& path);
};

// Reads COMn, n, auto, usb:VID:PID[:SERIAL] or a device path (a relative one is taken from
// the working folder now, as the user meant it). Nothing, with the reason in error, for a
// value that is none of them (COM0, COM256, usb:xyz, an empty text).
std::optional<PortTarget> ParsePortTarget(const std::string& text, std::string& error);

// Fills the path of a COM number from the mapping (the "Port Paths" entries, else the
// default table); the path stays empty for a number without one.
void ResolveComPort(PortTarget& target, const std::map<int, std::string>& portPaths);

// "COM17 has no device path: add COM17=/dev/... to [Port Paths] in FILE".
std::string NoComPathText(int comPort, const std::string& iniPath);

}  // namespace loader
