// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_link.h"

#include <algorithm>
#include <cerrno>

#include "loader/link/device_protocol.h"
#include "loader/link/port_open_error.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

constexpr int kReportDataBytes = 4;
constexpr int kReportPauseMs = 10;
constexpr int kStepPauseMs = 200;

// Over HID the echo-off command has no argument byte.
constexpr uint8_t kEchoOff[] = {cmd::kPrefix, cmd::kEcho};
constexpr uint8_t kOpening[] = {cmd::kPrefix, cmd::kOpening};
constexpr uint8_t kEraseUser[] = {cmd::kPrefix, cmd::kEraseUser, cmd::kEraseUserArg};
constexpr uint8_t kEraseFailed[] = {cmd::kPrefix, cmd::kB, cmd::kBAfterFailedErase};
constexpr uint8_t kRestart[] = {cmd::kPrefix, cmd::kRestart};

template <size_t N>
HidLink::SendResult Send(HidLink& link, const uint8_t (&command)[N]) {
    return link.SendHidText(command, static_cast<int>(N));
}

// For the reports whose loss the erase's result shows by other means (the status read after
// a user erase) or that only show progress on the device's display.
template <size_t N>
void SendUnchecked(HidLink& link, const uint8_t (&command)[N]) {
    static_cast<void>(Send(link, command));
}
void SendUnchecked(HidLink& link, std::string_view text) {
    static_cast<void>(link.SendHidText(text));
}

}  // namespace

bool HidLink::FindHidDevice() {
    if (!backend_.IsBound() && !backend_.Bind()) {
        findStatus_ = HidFindStatus::kNoLibrary;
        return false;
    }
    devicePath_.clear();
    findStatus_ = HidFindStatus::kNotFound;
    for (const HidInterfaceInfo& info : backend_.Enumerate(kBrontelVendorId, kBrontelProductId)) {
        if (info.vendorId != kBrontelVendorId || info.productId != kBrontelProductId) {
            continue;
        }
        // An interface that does not open is passed over, as it would be by a system that
        // reads the ids only from an open handle.
        const int error = backend_.Probe(info.path);
        if (error == 0) {
            devicePath_ = info.path;
            findStatus_ = HidFindStatus::kFound;
            break;
        }
        if (IsPortPermissionError(error)) {
            findStatus_ = HidFindStatus::kPermissionDenied;
        }
    }
    backend_.Unbind();
    return !devicePath_.empty();
}

HidLink::OpenResult HidLink::OpenHidDevice() {
    if (!backend_.Bind()) {
        return OpenResult::kNoLibrary;
    }
    if (backend_.IsOpen()) {
        return OpenResult::kAlreadyOpen;
    }
    if (!backend_.Open(devicePath_)) {
        lastOpenError_ = backend_.LastOpenError();
        backend_.Unbind();
        return OpenResult::kCannotOpen;
    }
    lastOpenError_ = 0;
    return OpenResult::kOpened;
}

void HidLink::CloseAndUnbind() {
    // Closed first: the handle belongs to the library that Unbind releases.
    backend_.Close();
    backend_.Unbind();
}

std::optional<HidStatusReport> HidLink::ReadHidStatus() {
    if (OpenHidDevice() != OpenResult::kOpened) {
        return std::nullopt;
    }
    HidStatusReport status;
    const bool read = backend_.GetFeature(status.bytes);
    CloseAndUnbind();
    if (!read) {
        return std::nullopt;
    }
    return status;
}

HidLink::SendResult HidLink::SendHidText(const uint8_t* bytes, int count) {
    int sent = 0;
    while (sent < count) {
        const int k = std::min(count - sent, kReportDataBytes);
        HidReport report{};
        report[1] = static_cast<uint8_t>(k);
        std::copy(bytes + sent, bytes + sent + k, report.begin() + 2);
        const bool ok = backend_.SetFeature(report);
        clock_.Sleep(kReportPauseMs);
        if (!ok) {
            return SendResult::kReportFailed;
        }
        sent += k;
    }
    return SendResult::kSent;
}

HidLink::SendResult HidLink::SendHidText(std::string_view text) {
    return SendHidText(reinterpret_cast<const uint8_t*>(text.data()),
                       static_cast<int>(text.size()));
}

HidLink::EraseUserResult HidLink::EraseUserHid() {
    if (OpenHidDevice() != OpenResult::kOpened) {
        return EraseUserResult::kDeviceNotAvailable;
    }
    SendUnchecked(*this, kEchoOff);
    SendUnchecked(*this, kOpening);
    SendUnchecked(*this, cmd::kTextErasingUser);
    clock_.Sleep(kStepPauseMs);
    // An erase command that was lost leaves the area as it was: the status read tells.
    SendUnchecked(*this, kEraseUser);
    clock_.Sleep(kStepPauseMs);

    HidStatusReport status;
    if (!backend_.GetFeature(status.bytes)) {
        CloseAndUnbind();
        return EraseUserResult::kNoStatus;
    }
    EraseUserResult result;
    if (status.UserAreaBlank()) {
        SendUnchecked(*this, cmd::kTextEraseUserDone);
        clock_.Sleep(1000);
        result = EraseUserResult::kDone;
    } else {
        SendUnchecked(*this, cmd::kTextEraseUserFail);
        SendUnchecked(*this, kEraseFailed);
        clock_.Sleep(2000);
        result = EraseUserResult::kFailed;
    }
    SendUnchecked(*this, cmd::kTextRebooting);
    SendUnchecked(*this, kRestart);
    clock_.Sleep(kStepPauseMs);
    CloseAndUnbind();
    return result;
}

HidLink::EraseRomResult HidLink::EraseRomHid(uint8_t firmwareVersion) {
    if (OpenHidDevice() != OpenResult::kOpened) {
        return EraseRomResult::kDeviceNotAvailable;
    }
    // The same two blocks as the serial erase, but the higher one first.
    const uint8_t higher = static_cast<uint8_t>(RomEraseFirstBlock(firmwareVersion) + 1);
    const uint8_t eraseHigher[] = {cmd::kPrefix, cmd::kEraseBlock, higher};
    const uint8_t eraseLower[] = {cmd::kPrefix, cmd::kEraseBlock, static_cast<uint8_t>(higher - 1)};

    SendUnchecked(*this, kEchoOff);
    SendUnchecked(*this, kOpening);
    SendUnchecked(*this, cmd::kTextErasingRom1);
    clock_.Sleep(kStepPauseMs);
    // The device sends no acknowledgement here, so an unsent erase command is the only
    // failure the loader can see; it must not be reported as an erase.
    bool sent = Send(*this, eraseHigher) == SendResult::kSent;
    clock_.Sleep(kStepPauseMs);
    sent = Send(*this, eraseLower) == SendResult::kSent && sent;
    clock_.Sleep(kStepPauseMs);
    SendUnchecked(*this, kRestart);
    clock_.Sleep(kStepPauseMs);
    CloseAndUnbind();
    return sent ? EraseRomResult::kSent : EraseRomResult::kNotSent;
}

DeviceResult DescribeResult(HidLink::EraseUserResult result) {
    const int number = static_cast<int>(result);
    switch (result) {
        case HidLink::EraseUserResult::kDone:
            return {};
        case HidLink::EraseUserResult::kDeviceNotAvailable:
            return {number, "open", "the USB HID device could not be opened"};
        case HidLink::EraseUserResult::kFailed:
            return {number, "erase", "the device reported that the erase failed"};
        case HidLink::EraseUserResult::kNoStatus:
            return {number, "status", "the device's status could not be read after the erase"};
    }
    return {number, "", "the erase failed with error " + std::to_string(number)};
}

DeviceResult DescribeResult(HidLink::EraseRomResult result) {
    const int number = static_cast<int>(result);
    switch (result) {
        case HidLink::EraseRomResult::kSent:
            return {};
        case HidLink::EraseRomResult::kDeviceNotAvailable:
            return {number, "open", "the USB HID device could not be opened"};
        case HidLink::EraseRomResult::kNotSent:
            return {number, "erase", "an erase report could not be sent to the device"};
    }
    return {number, "", "the erase failed with error " + std::to_string(number)};
}

}  // namespace loader
