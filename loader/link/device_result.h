// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <type_traits>

#include "loader/files/error_number.h"

namespace loader {

// What a device operation did, whatever the operation and whichever link: the number the log
// shows (0 success, -1 the port or device did not open, the failing step's number
// otherwise), the step it stopped at, the system's error behind it (errno, 0 for none) and
// the reason in words for a person. Every result enumeration of the link converts to it.
struct DeviceResult {
    int number = 0;
    std::string step;     // "open", "echo", "ROM NV properties: load" ...; empty on success
    int systemError = 0;  // errno when the system refused (an open), else 0
    std::string reason;   // empty on success

    DeviceResult() = default;
    DeviceResult(int number, std::string step, std::string reason, int systemError = 0)
        : number(number),
          step(std::move(step)),
          systemError(systemError),
          reason(std::move(reason)) {}
    // From an operation's own result; DescribeResult beside each enumeration says what its
    // numbers mean.
    template <typename Result>
    requires std::is_enum_v<Result> DeviceResult(Result result)
        : DeviceResult(DescribeResult(result)) {}

    bool Succeeded() const { return number == 0; }
    // The port (or the HID device) did not open: nothing reached the device.
    bool PortNotAvailable() const { return number == -1; }

    friend bool operator==(const DeviceResult&, const DeviceResult&) = default;
};

inline int ErrorNumber(const DeviceResult& result) {
    return result.number;
}

}  // namespace loader
