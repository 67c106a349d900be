// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_device_link.h"

#include <cerrno>

namespace loader {

namespace {

// The one refusal that every download entry point returns. It carries code -1 and stage
// "download". CanDownload returns the same value, so a caller can refuse before any transfer
// starts.
DeviceResult NoDownloads() {
    return {-1, "download",
            "Brontel cannot be in HID (Brontel-K) mode for this operation.\r\nErase USER, "
            "change Port settings to COM and try again."};
}

}  // namespace

// A successful find marks the connection 'K' and returns an empty result. A failed one is
// explained by LastFindStatus: a denied open gives -1 with EACCES, a missing library gives -1, and
// anything else gives 1 for "not present".
DeviceResult HidDeviceLink::Identify(DeviceIdentity& identity) {
    if (hid_.FindHidDevice()) {
        identity.ConnectionLetter = 'K';
        return {};
    }
    switch (hid_.LastFindStatus()) {
        case HidFindStatus::kPermissionDenied:
            return {-1, "open", "USB HID: a Brontel-K is present, but this user may not open it",
                    EACCES};
        case HidFindStatus::kNoLibrary:
            return {-1, "open", "USB HID: the HID library is not installed"};
        default:
            return {1, "identify", "USB HID: no Brontel-K found"};
    }
}

// Every call opens, reads and closes the device through ReadHidStatus. On failure the version and
// hardware word are zeroed, but BootloaderState keeps its old value. On success a clear bootloader
// bit yields '?', never a definite no.
DeviceResult HidDeviceLink::ReadVersion(DeviceIdentity& identity) {
    const std::optional<HidStatusReport> report = hid_.ReadHidStatus();
    if (!report) {
        identity.FirmwareVersion = 0;
        identity.HardwareWord = 0;
        return {1, "status", "USB HID: the status report could not be read"};
    }
    identity.FirmwareVersion = report->FirmwareVersion();
    identity.HardwareWord = report->HardwareWord();
    identity.BootloaderState = report->BootloaderInstalled() ? 'Y' : '?';
    return {};
}

DeviceResult HidDeviceLink::CanDownload() const {
    return NoDownloads();
}

DeviceResult HidDeviceLink::DownloadUserImage(common::ProgressLog&, const uint8_t*, int) {
    return NoDownloads();
}

DeviceResult HidDeviceLink::DownloadRom(common::ProgressLog&, const RomImage&, uint8_t) {
    return NoDownloads();
}

DeviceResult HidDeviceLink::UpgradeFirmware(common::ProgressLog&, const UpgradeImage&,
                                            DeviceIdentity&) {
    return NoDownloads();
}

DeviceResult HidDeviceLink::TransferScanner(common::ProgressLog&, const ScannerBlock&) {
    return NoDownloads();
}

// The firmware version only selects the two ROM blocks that HidLink erases, the higher block
// first.
DeviceResult HidDeviceLink::EraseRom(uint8_t firmwareVersion) {
    return hid_.EraseRomHid(firmwareVersion);
}

// Built once on first use and shared by every instance.
const RomEraseWords& HidDeviceLink::EraseRomWords() const {
    static const RomEraseWords words{
        "Erase Brontel-K ROM back to USB/RS232?", "\r\nErasing Brontel-K ROM:", "",
        "\r\n...ERASE COMPLETE. (Adjust Port Setup to continue)", "\r\n...ERASE FAILED."};
    return words;
}

// Whether this succeeded is decided by the status read that HidLink makes after sending the erase.
DeviceResult HidDeviceLink::EraseUser() {
    return hid_.EraseUserHid();
}

}  // namespace loader
