// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/loader_commands.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"

namespace loader {

namespace {
const char* kConfirmCaption = "Confirm Brontel Erase";
const int kAfterEraseWaitMs = 2000;
const char* kEraseNeedsV4 = "erasing needs firmware v4.0 or later";

}  // namespace

// The firmware is checked before any question, so a keypad that cannot erase is refused without
// asking. nullopt means nothing was attempted (refused or cancelled). A DeviceResult means the
// erase ran.
std::optional<DeviceResult> LoaderCommands::EraseRom() {
    failure_.clear();
    const uint8_t fw = state_.Identity.FirmwareVersion;
    if (!CanErase(fw)) {
        Fail(kEraseNeedsV4);
        return std::nullopt;
    }
    DeviceLink& link = Link();
    const RomEraseWords& words = link.EraseRomWords();
    ClearLog();
    if (prompter_.Question(kConfirmCaption, words.question, common::MessageIcon::kWarning) !=
        common::Answer::kOk) {
        Fail("cancelled");
        return std::nullopt;
    }
    log_.LogProgress(words.heading);
    SetBusy(true);
    // An empty step text is skipped rather than logged.
    if (*words.step != '\0') {
        log_.LogProgress(words.step);
    }
    DeviceResult result = link.EraseRom(fw);
    if (result.Succeeded()) {
        log_.LogProgress(words.complete);
        // A ROM erase clears every status box, while a user erase only marks the NV box Blank.
        ClearStatusBoxes();
    } else {
        LogEraseFailure(result, words.failed);
    }
    EndErase();
    return result;
}

// Follows the same order as EraseRom: clear failure, check firmware, confirm, then busy, erase,
// log and EndErase.
std::optional<DeviceResult> LoaderCommands::EraseUser() {
    failure_.clear();
    if (!CanErase(state_.Identity.FirmwareVersion)) {
        Fail(kEraseNeedsV4);
        return std::nullopt;
    }
    ClearLog();
    if (prompter_.Question(kConfirmCaption, "Erase USER Custom Key Definitions?",
                           common::MessageIcon::kWarning) != common::Answer::kOk) {
        Fail("cancelled");
        return std::nullopt;
    }
    log_.LogProgress("\r\nErasing Brontel USER content:");
    SetBusy(true);
    log_.LogProgress("\r\n...Erasing USER.");
    DeviceResult result = Link().EraseUser();
    if (result.Succeeded()) {
        log_.LogProgress("\r\n...ERASE COMPLETE.");
        SetBox(Box::kNv, "Blank");
    } else {
        LogEraseFailure(result, "\r\n...ERASE FAILED. Recommend 2-button hard reset.");
    }
    EndErase();
    return result;
}

// A port that could not be opened is reported as a port problem, or as the Brontel-K not opening
// over USB HID. Any other failure records the reason and error number.
void LoaderCommands::LogEraseFailure(const DeviceResult& result, const char* failureLine) {
    log_.LogProgress(failureLine);
    if (!result.PortNotAvailable()) {
        Fail("ERASE FAILED: " + result.reason + " (error " + std::to_string(result.number) + ")");
        return;
    }
    log_.LogProgress("\r\n...Could not open COM port.");
    if (state_.Settings.bBrontelK) {
        Fail("USB HID: the Brontel-K could not be opened");
    } else {
        LogPortProblem();
    }
}

// The hourglass stays a little after the erase: the device restarts meanwhile.
void LoaderCommands::EndErase() {
    // The wait comes before SetBusy(false), so the busy state lasts through the device's 2000 ms
    // restart.
    devices_.clock.Sleep(kAfterEraseWaitMs);
    SetBusy(false);
}

}  // namespace loader
