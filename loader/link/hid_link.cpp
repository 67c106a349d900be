#include "loader/link/hid_link.h"

#include <algorithm>
#include <cerrno>

namespace loader {

namespace {

constexpr int kReportDataBytes = 4;
constexpr int kReportPauseMs = 10;
constexpr int kStepPauseMs = 200;

// Over HID the echo-off command has no argument byte.
constexpr uint8_t kEchoOff[] = {0x40, 0x45};
constexpr uint8_t kOpening[] = {0x40, 0x10};
constexpr uint8_t kEraseUser[] = {0x40, 0x16, 0x01};
constexpr uint8_t kEraseFailed[] = {0x40, 0x42, 0xFF};
constexpr uint8_t kRestart[] = {0x40, 0x04};
constexpr uint8_t kEraseBlock = 0x13;

constexpr std::string_view kErasingUserText = "@CErasing USER... ";
constexpr std::string_view kEraseUserDoneText = "@CErase USER done!";
constexpr std::string_view kEraseUserFailText = "@CErase USER fail!";
constexpr std::string_view kErasingRomText = "@CErasing ROM 1of2";
constexpr std::string_view kRebootingText = "@CRebooting...";

// The two ROM settings blocks moved with firmware 6.0.
constexpr uint8_t kFirmwareHighBlocks = 0x60;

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
    SendHidText(kErasingUserText);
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
        SendHidText(kEraseUserDoneText);
        clock_.Sleep(1000);
        result = kEraseUserDone;
    } else {
        SendHidText(kEraseUserFailText);
        Send(*this, kEraseFailed);
        clock_.Sleep(2000);
        result = kEraseUserFailed;
    }
    SendHidText(kRebootingText);
    Send(*this, kRestart);
    clock_.Sleep(kStepPauseMs);
    CloseAndUnbind();
    return result;
}

HidLink::EraseRomResult HidLink::EraseRomHid(uint8_t firmwareVersion) {
    if (OpenHidDevice() != kOpened) {
        return kEraseRomNotAvailable;
    }
    const bool high = firmwareVersion >= kFirmwareHighBlocks;
    // The higher block goes first over HID.
    const uint8_t eraseHigher[] = {0x40, kEraseBlock, static_cast<uint8_t>(high ? 0x72 : 0x34)};
    const uint8_t eraseLower[] = {0x40, kEraseBlock, static_cast<uint8_t>(high ? 0x71 : 0x33)};

    Send(*this, kEchoOff);
    Send(*this, kOpening);
    SendHidText(kErasingRomText);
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
