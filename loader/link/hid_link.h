// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "loader/files/error_number.h"
#include "loader/link/device_result.h"
#include "loader/link/hid_backend.h"
#include "loader/link/hid_status_report.h"

namespace loader {

// The device in its USB keyboard mode (Brontel-K), reached through HID feature reports.
inline constexpr uint16_t kBrontelVendorId = 0x16C0;
inline constexpr uint16_t kBrontelProductId = 0x0606;

// What the last FindHidDevice saw, beyond found / not found: lets the loader tell a missing
// library or a device it may not open (no udev rule) from an absent device.
enum class HidFindStatus {
    kFound,
    kNotFound,
    kPermissionDenied,  // a matching device is present but this user may not open it
    kNoLibrary,         // the HID library or one of its functions is missing
};

// A log line for HidFindStatus::kPermissionDenied (begins with CR LF like every log line).
inline constexpr const char* kHidPermissionDeniedText =
    "\r\n USB   : Brontel-K found, but this user may not open it. Install the udev rule "
    "70-brontel-k.rules in /etc/udev/rules.d (see udev/README.md), then replug the device.";

// The HID operations of the loader. The library is bound at the start of each operation and
// released at its end; the device path found by FindHidDevice survives between operations,
// so discovery must run before a status read or an erase. The pauses are plain sleeps on the
// clock, never extended by the download delay.
class HidLink {
public:
    enum class OpenResult { kOpened = 0, kNoLibrary = 1, kAlreadyOpen = 2, kCannotOpen = 3 };
    enum class SendResult { kSent, kReportFailed };
    enum class EraseUserResult {
        kDone = 0,
        kDeviceNotAvailable = -1,
        kFailed = 1,
        kNoStatus = 2,
    };
    enum class EraseRomResult {
        kSent = 0,
        kDeviceNotAvailable = -1,
        kNotSent = 1,  // an erase-block report could not be sent
    };

    HidLink(HidBackend& backend, common::Clock& clock) : backend_(backend), clock_(clock) {}

    // True when a device with the Brontel ids is present and opens; the first one enumerated
    // wins and its path is remembered.
    bool FindHidDevice();
    HidFindStatus LastFindStatus() const { return findStatus_; }
    const std::string& DevicePath() const { return devicePath_; }

    // Binds and opens the remembered path. Stays bound and open only on kOpened.
    OpenResult OpenHidDevice();
    // errno of the last failed open of the remembered path (EACCES: no udev rule).
    int LastOpenError() const { return lastOpenError_; }

    // The status report, or nothing when the device could not be opened or read.
    std::optional<HidStatusReport> ReadHidStatus();

    // Sends bytes four to a report, each report followed by 10 ms. A report that cannot be
    // sent ends it: the rest is dropped.
    [[nodiscard]] SendResult SendHidText(const uint8_t* bytes, int count);
    [[nodiscard]] SendResult SendHidText(std::string_view text);

    EraseUserResult EraseUserHid();
    EraseRomResult EraseRomHid(uint8_t firmwareVersion);

private:
    void CloseAndUnbind();

    HidBackend& backend_;
    common::Clock& clock_;
    std::string devicePath_;
    HidFindStatus findStatus_ = HidFindStatus::kNotFound;
    int lastOpenError_ = 0;
};

DeviceResult DescribeResult(HidLink::EraseUserResult result);
DeviceResult DescribeResult(HidLink::EraseRomResult result);

}  // namespace loader
