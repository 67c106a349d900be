// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/port_target.h"

#include <filesystem>

#include "common/text_util.h"
#include "loader/link/com_port_path.h"

namespace loader {

namespace {

// Shared reason for every COM number out of range and for an empty text; the range it states
// matches kHighestComPort.
const char* kPortValues =
    "--port takes COMn (n from 1 to 255), a device path, auto or "
    "usb:VID:PID[:SERIAL]";

// True only for a non-empty run of decimal digits, so "" never counts as a COM number and "12a"
// does not either.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Takes one to four hex digits in either case, so the result always fits 16 bits and stoul cannot
// throw: "0483" gives 0x0483, while "12345", "" and "0x1" are refused with value left untouched.
bool ParseHexId(const std::string& text, uint16_t& value) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    value = static_cast<uint16_t>(std::stoul(text, nullptr, 16));
    return true;
}

}  // namespace

// Splits the text after the prefix at the first colon (vendor id) and the next colon (product id);
// everything past the second colon is the serial, kept whole. "usb:16c0:0483:K0:1" gives 0x16C0,
// 0x0483 and serial "K0:1", and "usb:16c0" is refused for lack of a colon.
std::optional<UsbPortSpec> ParseUsbPortSpec(const std::string& text) {
    if (text.size() < 4 || !common::EqualsNoCase(text.substr(0, 4), "usb:")) {
        return std::nullopt;
    }
    const std::string rest = text.substr(4);
    const size_t first = rest.find(':');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const size_t second = rest.find(':', first + 1);
    UsbPortSpec spec;
    if (!ParseHexId(rest.substr(0, first), spec.vendorId) ||
        !ParseHexId(
            rest.substr(first + 1, second == std::string::npos ? second : second - first - 1),
            spec.productId)) {
        return std::nullopt;
    }
    if (second != std::string::npos) {
        spec.serial = rest.substr(second + 1);  // a serial number may hold colons itself
        // "usb:16c0:0483:" names a serial but gives none, so it is refused rather than read as
        // having no serial.
        if (spec.serial->empty()) {
            return std::nullopt;
        }
    }
    return spec;
}

std::string PortTarget::Name() const {
    // An unresolved COM target has an empty path and shows just "COM3". A path target whose
    // absolute form equals what was typed shows once. A relative one shows both, such as "ttyS0
    // (/home/u/ttyS0)".
    if (path.empty() || path == given) {
        return given;
    }
    return given + " (" + path + ")";
}

// The path stays empty here; ResolveComPort fills it later from the port mapping.
PortTarget PortTarget::ComPort(int n) {
    PortTarget target;
    target.kind = Kind::kComPort;
    target.given = ComPortName(n);
    target.comPort = n;
    return target;
}

PortTarget PortTarget::DevicePath(const std::string& path) {
    PortTarget target;
    target.kind = Kind::kPath;
    target.given = path;
    target.path = path;
    return target;
}

std::optional<PortTarget> ParsePortTarget(const std::string& text, std::string& error) {
    // Cleared first, so on success error is always empty.
    error.clear();
    PortTarget target;
    target.given = text;
    if (common::EqualsNoCase(text, "auto")) {
        target.kind = PortTarget::Kind::kAuto;
        return target;
    }
    // Any text with the usb: prefix is decided here, so a malformed spec becomes an error and
    // never falls through to be opened as a file path.
    if (text.size() >= 4 && common::EqualsNoCase(text.substr(0, 4), "usb:")) {
        target.usb = ParseUsbPortSpec(text);
        if (!target.usb) {
            error = "--port " + text +
                    ": write usb:VID:PID or usb:VID:PID:SERIAL, ids in "
                    "hexadecimal";
            return std::nullopt;
        }
        target.kind = PortTarget::Kind::kUsb;
        return target;
    }
    // "COM" plus anything without a slash is taken as a COM name, so "COMx" is an error, but
    // "com/x" goes on to the path case. A bare number such as "7" is treated as COM7 as well.
    const bool comName = text.size() >= 3 && common::EqualsNoCase(text.substr(0, 3), "COM") &&
                         text.find('/') == std::string::npos;
    const std::string number = comName ? text.substr(3) : text;
    if (comName || AllDigits(number)) {
        // The three-digit limit keeps stoi from overflowing. "COM0009" and "COM" (empty number)
        // both become -1 and are refused.
        const int n = AllDigits(number) && number.size() <= 3 ? std::stoi(number) : -1;
        if (n < 1 || n > kHighestComPort) {
            error = kPortValues;
            return std::nullopt;
        }
        // A fresh target is returned, so given becomes ComPortName(n) rather than the text as
        // typed, such as "7".
        return PortTarget::ComPort(n);
    }
    if (text.empty()) {
        error = kPortValues;
        return std::nullopt;
    }
    // The loader opens the path later, from wherever; fix what it means now.
    std::error_code fault;
    // The error_code overload reports failure in fault instead of throwing. lexically_normal drops
    // "." and ".." without touching the filesystem.
    const std::string absolute = std::filesystem::absolute(text, fault).lexically_normal().string();
    if (fault) {
        error = "--port " + text + ": " + fault.message();
        return std::nullopt;
    }
    target.kind = PortTarget::Kind::kPath;
    target.path = absolute;
    return target;
}

// Only COM targets change. A path target already holds its path, and usb: and auto targets get one
// from a search.
void ResolveComPort(PortTarget& target, const std::map<int, std::string>& portPaths) {
    if (target.kind == PortTarget::Kind::kComPort) {
        target.path = ComPortOpenName(target.comPort, portPaths);
    }
}

std::string NoComPathText(int comPort, const std::string& iniPath) {
    const std::string com = ComPortName(comPort);
    return com + " has no device path: add " + com + "=/dev/... to [Port Paths] in " + iniPath;
}

}  // namespace loader
