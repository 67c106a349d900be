#include "loader/link/hid_link.h"

#include <algorithm>
#include <cerrno>

#include "loader/link/device_protocol.h"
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
bool Send(HidLink& link, const uint8_t (&command)[N]) {
    return link.SendHidText(command, static_cast<int>(N));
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
        if (error == EACCES || error == EPERM) {
            findStatus_ = HidFindStatus::kPermissionDenied;
        }
    }
    backend_.Unbind();
    return !devicePath_.empty();
}

HidLink::OpenResult HidLink::OpenHidDevice() {
    if (!backend_.Bind()) {
        return kNoLibrary;
    }
    if (backend_.IsOpen()) {
        return kAlreadyOpen;
    }
    if (!backend_.Open(devicePath_)) {
        lastOpenError_ = backend_.LastOpenError();
        backend_.Unbind();
        return kCannotOpen;
    }
    lastOpenError_ = 0;
    return kOpened;
}

void HidLink::CloseAndUnbind() {
    // Closed first: the handle belongs to the library that Unbind releases.
    backend_.Close();
    backend_.Unbind();
}

std::optional<HidStatusReport> HidLink::ReadHidStatus() {
    if (OpenHidDevice() != kOpened) {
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

bool HidLink::SendHidText(const uint8_t* bytes, int count) {
    int sent = 0;
    while (sent < count) {
        const int k = std::min(count - sent, kReportDataBytes);
        HidReport report{};
        report[1] = static_cast<uint8_t>(k);
        std::copy(bytes + sent, bytes + sent + k, report.begin() + 2);
        const bool ok = backend_.SetFeature(report);
        clock_.Sleep(kReportPauseMs);
        if (!ok) {
            return true;
        }
        sent += k;
    }
    return false;
}

bool HidLink::SendHidText(std::string_view text) {
    return SendHidText(reinterpret_cast<const uint8_t*>(text.data()),
                       static_cast<int>(text.size()));
}

HidLink::EraseUserResult HidLink::EraseUserHid() {
    if (OpenHidDevice() != kOpened) {
        return kEraseUserNotAvailable;
    }
    Send(*this, kEchoOff);
    Send(*this, kOpening);
    SendHidText(cmd::kTextErasingUser);
    clock_.Sleep(kStepPauseMs);
    Send(*this, kEraseUser);
    clock_.Sleep(kStepPauseMs);

    HidStatusReport status;
    if (!backend_.GetFeature(status.bytes)) {
        CloseAndUnbind();
        return kEraseUserNoStatus;
    }
    EraseUserResult result;
    if (status.UserAreaBlank()) {
        SendHidText(cmd::kTextEraseUserDone);
        clock_.Sleep(1000);
        result = kEraseUserDone;
    } else {
        SendHidText(cmd::kTextEraseUserFail);
        Send(*this, kEraseFailed);
        clock_.Sleep(2000);
        result = kEraseUserFailed;
    }
    SendHidText(cmd::kTextRebooting);
    Send(*this, kRestart);
    clock_.Sleep(kStepPauseMs);
    CloseAndUnbind();
    return result;
}

HidLink::EraseRomResult HidLink::EraseRomHid(uint8_t firmwareVersion) {
    if (OpenHidDevice() != kOpened) {
        return kEraseRomNotAvailable;
    }
    // The same two blocks as the serial erase, but the higher one first.
    const uint8_t higher = static_cast<uint8_t>(RomEraseFirstBlock(firmwareVersion) + 1);
    const uint8_t eraseHigher[] = {cmd::kPrefix, cmd::kEraseBlock, higher};
    const uint8_t eraseLower[] = {cmd::kPrefix, cmd::kEraseBlock, static_cast<uint8_t>(higher - 1)};

    Send(*this, kEchoOff);
    Send(*this, kOpening);
    SendHidText(cmd::kTextErasingRom1);
    clock_.Sleep(kStepPauseMs);
    // The device sends no acknowledgement here, so an unsent erase command is the only
    // failure the loader can see; it must not be reported as an erase.
    bool failed = Send(*this, eraseHigher);
    clock_.Sleep(kStepPauseMs);
    failed = Send(*this, eraseLower) || failed;
    clock_.Sleep(kStepPauseMs);
    Send(*this, kRestart);
    clock_.Sleep(kStepPauseMs);
    CloseAndUnbind();
    return failed ? kEraseRomNotSent : kEraseRomSent;
}

}  // namespace loader
