#include "loader/app/loader_commands.h"
#include "loader/link/device_protocol.h"

namespace loader {

namespace {
const char* kConfirmCaption = "Confirm Brontel Erase";
const int kAfterEraseWaitMs = 2000;
}  // namespace

std::optional<int> LoaderCommands::btnEraseRomClick() {
    const uint8_t fw = state_.Identity.FirmwareVersion;
    if (fw < 0x40) {
        return std::nullopt;
    }
    const bool hid = state_.Settings.bBrontelK;
    view_.ClearLog();
    const char* question = hid ? "Erase Brontel-K ROM back to USB/RS232?"
                               : "Erase all settings back to factory defaults?";
    if (prompter_.Question(kConfirmCaption, question, common::MessageIcon::Warning) !=
        common::Answer::Ok) {
        return std::nullopt;
    }
    view_.LogProgress(hid ? "\r\nErasing Brontel-K ROM:" : "\r\nErasing Brontel ROM content:");
    view_.Repaint();
    view_.SetBusy(true);
    int result = 0;
    if (hid) {
        result = hid_.EraseRomHid(fw);
    } else {
        view_.LogProgress("\r\n...Erasing ROM.");
        result = EraseRomSerial(transport_, fw);
    }
    if (result == 0) {
        view_.LogProgress(hid ? "\r\n...ERASE COMPLETE. (Adjust Port Setup to continue)"
                              : "\r\n...ERASE COMPLETE.");
        ClearStatusBoxes();
        view_.Repaint();
    } else {
        LogEraseFailure(result, hid ? "\r\n...ERASE FAILED."
                                    : "\r\n...ERASE FAILED. Recommend replugging Brontel.");
    }
    EndErase();
    return result;
}

std::optional<int> LoaderCommands::btnEraseNvClick() {
    if (state_.Identity.FirmwareVersion < 0x40) {
        return std::nullopt;
    }
    const bool hid = state_.Settings.bBrontelK;
    view_.ClearLog();
    if (prompter_.Question(kConfirmCaption, "Erase USER Custom Key Definitions?",
                           common::MessageIcon::Warning) != common::Answer::Ok) {
        return std::nullopt;
    }
    view_.LogProgress("\r\nErasing Brontel USER content:");
    view_.Repaint();
    view_.SetBusy(true);
    view_.LogProgress("\r\n...Erasing USER.");
    int result = hid ? hid_.EraseUserHid() : EraseUserSerial(transport_);
    if (result == 0) {
        view_.LogProgress("\r\n...ERASE COMPLETE.");
    } else {
        LogEraseFailure(result, "\r\n...ERASE FAILED. Recommend 2-button hard reset.");
    }
    EndErase();
    return result;
}

void LoaderCommands::LogEraseFailure(int result, const char* failureLine) {
    view_.LogProgress(failureLine);
    if (result == kPortNotAvailable) {
        view_.LogProgress("\r\n...Could not open COM port.");
        if (!state_.Settings.bBrontelK) {
            LogPortPermissionHint();
        }
    }
}

// The hourglass stays a little after the erase: the device restarts meanwhile.
void LoaderCommands::EndErase() {
    view_.Repaint();
    devices_.clock.Sleep(kAfterEraseWaitMs);
    view_.SetBusy(false);
}

}  // namespace loader
