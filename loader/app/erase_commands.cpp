#include "loader/app/loader_commands.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"

namespace loader {

namespace {
const char* kConfirmCaption = "Confirm Brontel Erase";
const int kAfterEraseWaitMs = 2000;
const char* kEraseNeedsV4 = "erasing needs firmware v4.0 or later";
}  // namespace

std::optional<int> LoaderCommands::EraseRom() {
    failure_.clear();
    const uint8_t fw = state_.Identity.FirmwareVersion;
    if (!CanErase(fw)) {
        Fail(kEraseNeedsV4);
        return std::nullopt;
    }
    const bool hid = state_.Settings.bBrontelK;
    ClearLog();
    const char* question = hid ? "Erase Brontel-K ROM back to USB/RS232?"
                               : "Erase all settings back to factory defaults?";
    if (prompter_.Question(kConfirmCaption, question, common::MessageIcon::Warning) !=
        common::Answer::Ok) {
        Fail("cancelled");
        return std::nullopt;
    }
    log_.LogProgress(hid ? "\r\nErasing Brontel-K ROM:" : "\r\nErasing Brontel ROM content:");
    SetBusy(true);
    int result = 0;
    if (hid) {
        result = hid_.EraseRomHid(fw);
    } else {
        log_.LogProgress("\r\n...Erasing ROM.");
        result = EraseRomSerial(transport_, fw);
    }
    if (result == 0) {
        log_.LogProgress(hid ? "\r\n...ERASE COMPLETE. (Adjust Port Setup to continue)"
                             : "\r\n...ERASE COMPLETE.");
        ClearStatusBoxes();
    } else {
        LogEraseFailure(result, hid ? "\r\n...ERASE FAILED."
                                    : "\r\n...ERASE FAILED. Recommend replugging Brontel.");
    }
    EndErase();
    return result;
}

std::optional<int> LoaderCommands::EraseUser() {
    failure_.clear();
    if (!CanErase(state_.Identity.FirmwareVersion)) {
        Fail(kEraseNeedsV4);
        return std::nullopt;
    }
    const bool hid = state_.Settings.bBrontelK;
    ClearLog();
    if (prompter_.Question(kConfirmCaption, "Erase USER Custom Key Definitions?",
                           common::MessageIcon::Warning) != common::Answer::Ok) {
        Fail("cancelled");
        return std::nullopt;
    }
    log_.LogProgress("\r\nErasing Brontel USER content:");
    SetBusy(true);
    log_.LogProgress("\r\n...Erasing USER.");
    int result = hid ? hid_.EraseUserHid() : EraseUserSerial(transport_);
    if (result == 0) {
        log_.LogProgress("\r\n...ERASE COMPLETE.");
    } else {
        LogEraseFailure(result, "\r\n...ERASE FAILED. Recommend 2-button hard reset.");
    }
    EndErase();
    return result;
}

void LoaderCommands::LogEraseFailure(int result, const char* failureLine) {
    log_.LogProgress(failureLine);
    if (result != kPortNotAvailable) {
        Fail(std::string(failureLine + 5) + " (error " + std::to_string(result) + ")");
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
    devices_.clock.Sleep(kAfterEraseWaitMs);
    SetBusy(false);
}

}  // namespace loader
