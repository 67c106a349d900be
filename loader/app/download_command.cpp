// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "loader/app/loader_commands.h"
#include "loader/files/error_number.h"
#include "loader/link/firmware_capabilities.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/transfer_estimate.h"
#include "wire/cdc_serial_number.h"

namespace loader {

namespace {

using common::Answer;
using common::MessageIcon;

const char* kConflictCaption = "Kavlo: Possible Brontel Conflict";
const char* kDownloadCaption = "Brontel Download";
const char* kIncompatibleCaption = "Kavlo: Versions incompatible";

const char* kCdcNeedsV560 =
    "USB CDC class virtual com is only supported on Brontels with version 5.60 firmware and "
    "later.  Please update your Brontel first.";

// Both cases of the letter mean RS232, as in the connection table lookup, which upper-cases the
// letter.
bool IsRs232(uint8_t letter) {
    return letter == 'R' || letter == 'r';
}

// The parameters of one kind's transfer.
struct TransferPlan {
    const char* firstLine;
    const char* successLines;
    const char* failureLine;  // followed by the error number
};

// Only the log wording differs by kind, and every type other than hex, ckd, rom and upg gets the
// scanner's lines, so callers range-check the type first, as DownloadHeldFile does.
TransferPlan PlanFor(int fileType) {
    switch (fileType) {
        case kFileHex:
            return {"\r\nDownloading USER HEX file:", "\r\n...USER BURN SUCCESS!",
                    "\r\n...USER BURN FAIL! "};
        case kFileCkd:
            return {"\r\nDownloading USER CKD file:", "\r\n...USER BURN SUCCESS!",
                    "\r\n...USER BURN FAIL! "};
        case kFileRom:
            return {"\r\nDownloading ROM file:", "\r\n...ROM BURN SUCCESS!",
                    "\r\n...ROM BURN FAIL! "};
        case kFileUpg:
            return {"\r\nUpgrading Flash Firmware:", "\r\n...FLASH UPGRADE SUCCESS!",
                    "\r\n...FLASH UPGRADE FAIL! "};
        default:
            return {"\r\nUpgrading scanner settings:",
                    "\r\n...SCANNER CONFIGURATION SUCCESS!\r\n...Please power-cycle the Brontel.",
                    "\r\n...SCANNER CONFIGURATION FAIL! "};
    }
}

// Asks a conflict question; true when the user goes on.
bool Confirm(common::Prompter& prompter, const char* text) {
    // Every answer other than kOk counts as a no.
    return prompter.Question(kConflictCaption, text, MessageIcon::kWarning) == Answer::kOk;
}

}  // namespace

// A reason already recorded, such as a refusal's notice text, is kept; "cancelled" is the reason
// only when none was.
void LoaderCommands::Cancelled() {
    log_.LogProgress("\r\n...Cancelled.");
    if (failure_.empty()) {
        Fail("cancelled");
    }
}

// A notice that stops the command; its text is the reason.
void LoaderCommands::Refuse(const std::string& caption, const std::string& text,
                            common::MessageIcon icon) {
    prompter_.Notice(caption, text, icon);
    Fail(text);
}

bool LoaderCommands::CheckUserImage(const UserImage& image) {
    // The high nibble of byte 18 selects the host mode the questions below test: 0x70 is a USB CDC
    // setting, 0x30 a USB HID one, and any non-zero value a USB Host Mode one. A byte of 0x73
    // gives h = 0x70.
    uint8_t h = image.data[18] & 0xF0;
    uint8_t l = state_.Identity.ConnectionLetter;
    uint8_t v = state_.Identity.FirmwareVersion;
    // Each question ends the check at the first no; a yes goes on, so one CDC image sent to an old
    // RS232 keypad can ask twice and then still be refused.
    if (h == 0x70 && IsRs232(l) &&
        !Confirm(prompter_,
                 "You are attempting to download a USB CDC setting to an RS232 Brontel. This "
                 "will not work unless you later substitute a USB cable for the RS232 one. "
                 "Continue?")) {
        Cancelled();
        return false;
    }
    if (h == 0x30 && IsRs232(l) &&
        !Confirm(prompter_,
                 "You are attempting to download a USB HID setting to an RS232 Brontel. This "
                 "will not work unless you later substitute a USB cable for the RS232 one. "
                 "Continue?")) {
        Cancelled();
        return false;
    }
    if (h != 0 && !HasUsbHostMode(v) &&
        !Confirm(prompter_,
                 "You are attempting to download a USB Host Mode setting to a pre- v4 Brontel. "
                 "This parameter will be ignored. Continue?")) {
        Cancelled();
        return false;
    }
    // Not a question: a CDC image is refused outright when the firmware lacks CDC mode, whatever
    // was answered above.
    if (h == 0x70 && !HasCdcMode(v)) {
        Refuse(kConflictCaption, kCdcNeedsV560, MessageIcon::kWarning);
        Cancelled();
        return false;
    }
    return true;
}

bool LoaderCommands::CheckRom() {
    uint8_t v = state_.Identity.FirmwareVersion;
    if (!CanDownloadRom(v)) {
        // This refusal logs no "...Cancelled." line, only the notice and its reason.
        Refuse(kDownloadCaption, "ROM download requires firmware v4.0 or higher.",
               MessageIcon::kWarning);
        return false;
    }
    // hostType 7 in a ROM image gets the same CDC refusal as the 0x70 nibble of a user image.
    if (state_.Files.romImage.hostType == 7 && !HasCdcMode(v)) {
        Refuse(kConflictCaption, kCdcNeedsV560, MessageIcon::kWarning);
        Cancelled();
        return false;
    }
    return true;
}

bool LoaderCommands::CheckUpgrade() {
    const DeviceIdentity& id = state_.Identity;
    uint8_t v = id.FirmwareVersion;
    uint8_t u = state_.Files.upgradeImage.version;
    // Each refusal returns false through this, so every check can end the method in one statement.
    auto refuse = [this](const char* caption, const char* text) {
        Refuse(caption, text, MessageIcon::kWarning);
        Cancelled();
        return false;
    };
    // Transport comes first, then bootloader support, then the file's own version byte, where 0
    // means the file carried none; the version pairing is compared only after all three pass.
    if (!IsRs232(id.ConnectionLetter)) {
        return refuse("Kavlo: Flash Update Note",
                      "Flash upgrades must be performed over RS232 only!");
    }
    if (id.BootloaderState != 'Y' && id.BootloaderState != 'y') {
        return refuse("Kavlo: Version Not Compatible",
                      "Your Brontel does not support flash upgrade.");
    }
    if (u == 0) {
        return refuse("Kavlo: File read issue", "File version of UPG file missing!");
    }
    // With the bootloader marker in the version text, v is tested as a bootloader version;
    // otherwise the device's and the file's hardware generations must match.
    if (id.VersionText.find(kBootloaderMarker) != std::string::npos) {
        if (IsFirstBootloader(v) && IsV6Hardware(u)) {
            return refuse(kIncompatibleCaption,
                          "Brontel Bootloader must be v1.1+ for this UPG file!");
        }
        if (!IsFirstBootloader(v) && !IsV6Hardware(u)) {
            return refuse(kIncompatibleCaption,
                          "Brontel Bootloader must be v1.00 for this UPG file!");
        }
    } else {
        if (!IsV6Hardware(v) && IsV6Hardware(u)) {
            return refuse(kIncompatibleCaption,
                          "Brontel must be v6+ hardware to use this UPG file!");
        }
        if (IsV6Hardware(v) && !IsV6Hardware(u)) {
            return refuse(kIncompatibleCaption,
                          "UPG file too old for this Brontel! Must be v6.0+.");
        }
    }
    // The question's own time is the system's; what these settings make of it comes after.
    const std::optional<int64_t> expectedMs =
        ExpectedDownloadMs(state_.Files, state_.Settings, state_.Identity);
    // When no estimate can be made, the note is empty.
    const std::string note = expectedMs ? "With these settings it is expected to take about " +
                                              DurationText(*expectedMs) + "."
                                        : std::string();
    // Any answer but kOk stops here, before anything is sent.
    if (prompter_.QuestionWithNote(
            "Firmware Upgrade",
            "Flash update takes approximately 30 seconds. Do NOT disconnect or "
            "power down your Brontel while the flash programming is in progress!",
            note, MessageIcon::kWarning) != Answer::kOk) {
        Cancelled();
        return false;
    }
    return true;
}

bool LoaderCommands::CheckScanner() {
    if (!CanConfigureScanner(state_.Identity.FirmwareVersion)) {
        Refuse(kDownloadCaption, "SCN download requires firmware v6.20 or higher.",
               MessageIcon::kWarning);
        return false;
    }
    return true;
}

// A failed read may have left half-overwritten data of that kind, and an image without
// bytes has nothing to send: never send either, and never call it a success.
bool LoaderCommands::RefuseUnreadFile() {
    const int type = state_.Files.fileType;
    // Only hex and ckd images carry a length here; ROM, UPG and SCN data count as sendable
    // whenever their read succeeded.
    const bool emptyImage = (type == kFileHex && state_.Files.hexImage.length == 0) ||
                            (type == kFileCkd && state_.Files.ckdImage.length == 0);
    // ReadOk is indexed by the type, which the caller has already checked to be in range.
    if (state_.ReadOk[type] && !emptyImage) {
        return false;
    }
    Refuse(kDownloadCaption,
           "The file could not be read, so there is nothing valid to download. "
           "Open a file that reads successfully and try again.",
           MessageIcon::kWarning);
    // Say why: the read's own problem (it names the file), or the empty image.
    const std::string problem =
        state_.ReadOk[type] ? std::string("it holds no bytes to send") : state_.ReadProblem[type];
    log_.LogProgress(problem.empty()
                         ? std::string("\r\nDownload cancelled: the file could not be read.")
                         : "\r\nDownload cancelled: the file could not be read: " + problem + ".");
    // True means the download was refused and the caller stops.
    return true;
}

DownloadOutcome LoaderCommands::DownloadHeldFile() {
    failure_.clear();
    warnings_.clear();
    // The link's refusal is shown with no icon, and its reason is the notice text.
    if (const DeviceResult refused = CanDownload(); !refused.Succeeded()) {
        Refuse("Kavlo Command Rejected", refused.reason, MessageIcon::kNone);
        return {};
    }
    int type = state_.Files.fileType;
    // Types outside kFileHex..kFileScn mean no file has been opened.
    if (type < kFileHex || type > kFileScn) {
        Refuse(kDownloadCaption, "You must open a file before you can download!",
               MessageIcon::kWarning);
        log_.LogProgress("\r\nDownload cancelled: no data file specified.");
        return {};
    }
    // An unread file is refused before CheckWholeImage runs, so only files that read are checked
    // as a whole.
    if (RefuseUnreadFile() || !CheckWholeImage(type)) {
        return {};
    }
    bool go = false;
    switch (type) {
        case kFileHex:
            go = CheckUserImage(state_.Files.hexImage);
            break;
        case kFileCkd:
            go = CheckUserImage(state_.Files.ckdImage);
            break;
        case kFileRom:
            go = CheckRom();
            break;
        case kFileUpg:
            go = CheckUpgrade();
            break;
        default:
            go = CheckScanner();
    }
    if (!go) {
        return {};
    }
    // This comes after the kind's checks, so their questions may already have been answered when
    // the serial number refuses a ROM, UPG or SCN file.
    if (cdcSerial_ && type != kFileHex && type != kFileCkd) {
        Refuse(kDownloadCaption,
               "A serial number goes into a user definition (.hex, .ckd or the text form) only.",
               MessageIcon::kWarning);
        return {};
    }
    // A dry run passes every check and question above, then only logs; RunTransfer is the only
    // path that sends.
    return dryRun_ ? DryRun() : RunTransfer();
}

std::vector<uint8_t> LoaderCommands::UserImageToSend(int type) const {
    const UserImage& held = type == kFileHex ? state_.Files.hexImage : state_.Files.ckdImage;
    // Only the first length bytes are the image. The serial number goes into this copy, so the
    // held image keeps the file's bytes for the next download.
    std::vector<uint8_t> image(held.data.begin(), held.data.begin() + held.length);
    if (cdcSerial_) {
        wire::SetCdcSerialNumber(image, *cdcSerial_);
    }
    return image;
}

// Our own lines: what the transfer would send where, and how long it would take.
DownloadOutcome LoaderCommands::DryRun() {
    const int type = state_.Files.fileType;
    DownloadOutcome outcome;
    outcome.wouldStart = true;
    outcome.expectedMs = ExpectedDownloadMs(state_.Files, state_.Settings, state_.Identity);
    std::string what;
    switch (type) {
        case kFileHex:
        case kFileCkd:
            // The size is that of the image as it would be sent, serial number included.
            what =
                "the user definition, " + std::to_string(UserImageToSend(type).size()) + " bytes";
            if (cdcSerial_) {
                what += ", CDC serial number " + std::to_string(*cdcSerial_);
            }
            break;
        case kFileRom:
            what = "the ROM settings";
            break;
        case kFileUpg:
            what = "the firmware upgrade";
            break;
        default:
            what = "the scanner settings";
    }
    // A serial link is named by the port's path, not its COM number.
    const std::string where =
        state_.Settings.bBrontelK ? std::string("USB HID") : state_.Settings.Port.path;
    std::string line =
        "\r\nDry run: the download would start now and send " + what + " to " + where;
    if (outcome.expectedMs) {
        line += ", expected to take about " + DurationText(*outcome.expectedMs);
    }
    log_.LogProgress(line + ". Nothing was sent.");
    return outcome;
}

DownloadOutcome LoaderCommands::RunTransfer() {
    const int type = state_.Files.fileType;
    const bool scanner = type == kFileScn;
    const uint8_t v = state_.Identity.FirmwareVersion;
    const TransferPlan plan = PlanFor(type);

    // Every button is off during the transfer; the loop at the end turns the usual ones back on.
    panel_.buttons.fill(false);
    ShowPanel();
    ClearLog();
    // The estimate is shown by the view, outside the log: the transfer's first line may be
    // continued by its failure ("...file:NV WRITE FAILURE").
    const std::optional<int64_t> expectedMs =
        ExpectedDownloadMs(state_.Files, state_.Settings, state_.Identity);
    if (expectedMs) {
        view_.ShowEstimate(*expectedMs);
    }
    log_.LogProgress(plan.firstLine);
    const int64_t startMs = devices_.clock.NowMs();
    // 0 stands for no estimate.
    bar_.expectedMs = expectedMs.value_or(0);
    bar_.startMs = startMs;
    bar_.elapsedMs = 0;
    if (!scanner) {
        // The bar counts bytes for user images and fixed totals for ROM and upgrade; a scanner
        // transfer has no bar at all.
        bar_.maximum = type == kFileHex   ? state_.Files.hexImage.length
                       : type == kFileCkd ? state_.Files.ckdImage.length
                       : type == kFileRom ? 75
                                          : 708;
        bar_.enabled = true;
        bar_.position = 0;
        ShowBar();
    }

    SetBusy(true);
    DeviceResult result;
    switch (type) {
        case kFileHex:
        case kFileCkd: {
            const std::vector<uint8_t> image = UserImageToSend(type);
            result = Link().DownloadUserImage(log_, image.data(), static_cast<int>(image.size()));
            break;
        }
        case kFileRom:
            result = Link().DownloadRom(log_, state_.Files.romImage, v);
            break;
        case kFileUpg:
            result = Link().UpgradeFirmware(log_, state_.Files.upgradeImage, state_.Identity);
            break;
        default:
            result = Link().TransferScanner(log_, state_.Files.scannerBlock);
    }
    SetBusy(false);

    DownloadOutcome outcome;
    outcome.result = result;
    outcome.expectedMs = expectedMs;
    outcome.durationMs = devices_.clock.NowMs() - startMs;
    // Error number 0 is success; any other is written after the failure line.
    if (ErrorNumber(result) == 0) {
        log_.LogProgress(plan.successLines);
        if (!scanner) {
            bar_.position = bar_.maximum;
            bar_.enabled = false;
            ShowBar();
            // With AutoDownload a successful transfer closes the loader; otherwise the bar is set
            // back to 0 for the next download.
            if (state_.AutoDownload) {
                if (type == kFileRom) {
                    // The window stays a second after a ROM download, showing the result.
                    SetBusy(true);
                    devices_.clock.Sleep(1000);
                    SetBusy(false);
                }
                outcome.closeLoader = true;
            } else {
                bar_.position = 0;
                ShowBar();
            }
        }
        if (type == kFileRom || type == kFileUpg) {
            ClearStatusBoxes();
        } else if (type == kFileHex || type == kFileCkd) {
            // The panel shows the keypad as it is now, not as it was identified.
            SetBox(Box::kNv, "Programmed");
        }
    } else {
        // For a ROM failure this gives "\r\n...ROM BURN FAIL! " plus the number's text; substr(5)
        // below drops the leading "\r\n..." for the reason.
        const std::string failure = plan.failureLine + ErrorNumberText(result);
        log_.LogProgress(failure);
        // When the port was not available nothing reached the keypad, so no erase is advised and
        // LogPortProblem gives the reason instead of the transfer's.
        if (type == kFileRom && !result.PortNotAvailable()) {
            log_.LogProgress("\r\n...Recommend \"Erase ROM\" to clear Brontel!");
        }
        if (scanner) {
            log_.LogProgress("\r\n...Please power-cycle the Brontel.");
        }
        if (result.PortNotAvailable()) {
            log_.LogProgress(" Could not open COM port.");
            LogPortProblem();
        } else {
            // The log's line without "\r\n...", and what it means.
            Fail(failure.substr(5) + ": " + result.reason);
        }
        // Only the ROM bar returns to empty on failure; other kinds keep the position they
        // reached.
        if (type == kFileRom) {
            bar_.position = 0;
        }
        if (!scanner) {
            bar_.enabled = false;
        }
        ShowBar();
    }

    for (ToolButton b :
         {ToolButton::kOpen, ToolButton::kDownload, ToolButton::kPort, ToolButton::kExit}) {
        panel_.Enabled(b) = true;
    }
    // After ROM and scanner transfers the erase buttons are on; after user images only when the
    // firmware can erase; after an upgrade they are off.
    bool erase = type == kFileRom || type == kFileScn ||
                 ((type == kFileHex || type == kFileCkd) && CanErase(v));
    panel_.Enabled(ToolButton::kEraseRom) = erase;
    panel_.Enabled(ToolButton::kEraseNv) = erase;
    ShowPanel();
    return outcome;
}

}  // namespace loader
