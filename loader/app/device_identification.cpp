// SPDX-License-Identifier: GPL-3.0-or-later
#include <cctype>

#include "common/download_delay.h"
#include "loader/app/identity_summary.h"
#include "loader/app/loader_commands.h"
#include "loader/link/device_protocol.h"
#include "loader/link/firmware_capabilities.h"
#include "loader/link/port_open_error.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

const char* kNotFoundHint = "\r\n ===> Check your Brontel cable or adjust Port Setup.";

// A keypad gives up a transfer that stalls this long (its echo mode ends at the next byte).
constexpr int kKeypadGivesUpMs = 3000;
// The quiet pause before asking a keypad again that was left in a transfer: past that time,
// with room for a keypad that counts a little slowly.
constexpr int kQuietForStalledTransferMs = kKeypadGivesUpMs + 1000;

std::string FamilyLabel(uint16_t hardwareWord) {
    return (hardwareWord & 1) != 0 ? "712/716/717/718/721" : "711/715";
}

}  // namespace

// The device answered, but with no connection type the loader knows.
std::string LoaderCommands::UnknownConnectionText() const {
    return "the device on " + state_.Settings.Port.Name() + " answered the connection query with " +
           HexByte(state_.Identity.ConnectionLetter) + "h, which is no known connection type";
}

bool LoaderCommands::Identify() {
    failure_.clear();
    DetectDevice();
    return state_.DeviceConnection != 0;
}

bool LoaderCommands::Ping() {
    ClearStatusBoxes();
    ClearLog();
    return Identify();
}

// A port that did not open looks like an absent device; say which and why.
void LoaderCommands::LogPortProblem() {
    const PortTarget& port = state_.Settings.Port;
    if (port.path.empty()) {
        // A COM number beyond the default table that Kavlo.ini gives no path for.
        const std::string problem = NoComPathText(port.comPort, paths_.iniPath);
        log_.LogProgress("\r\n ===> " + problem + ".");
        Fail(problem);
        return;
    }
    const int error = devices_.serialPort.LastOpenError();
    const std::string name = port.Name();
    const std::string problem = "Cannot open " + name + ": " + PortErrorText(error);
    if (IsPortPermissionError(error)) {
        log_.LogProgress("\r\n ===> Permission denied on " + name +
                         ": add your user to the \"dialout\" group (sudo usermod -aG dialout "
                         "$USER), then log in again.");
    } else if (IsPortInUseError(error)) {
        log_.LogProgress("\r\n ===> " + problem +
                         ". Close that program (a terminal, another loader) and try again.");
    } else {
        log_.LogProgress("\r\n ===> " + problem + ".");
    }
    Fail(problem);
}

DeviceLink& LoaderCommands::Link() {
    if (state_.Settings.bBrontelK) {
        return hidLink_;
    }
    return serialLink_;
}

void LoaderCommands::DetectDevice() {
    log_.LogProgress("Reading KAVLO.INI:");
    LoadPortSettings();
    const PortSettings& s = state_.Settings;
    if (s.bBrontelK) {
        log_.LogProgress("\r\n INI   : Found port setting Brontel-K");
        log_.LogProgress("\r\nChecking for Brontel-K on USB HID:");
        IdentifyDevice();
        if (state_.Identity.ConnectionLetter != 0) {
            return;
        }
        log_.LogProgress("\r\n USB   : ERROR! Brontel not found.");
        log_.LogProgress(kNotFoundHint);
        // The link's own reason; a keypad this user may not open gets the fix as well.
        if (IsPortPermissionError(identified_.systemError)) {
            log_.LogProgress(kHidPermissionDeniedText);
        }
        Fail(identified_.reason);
    } else if (s.HasPort()) {
        if (s.Port.kind == PortTarget::Kind::kComPort) {
            log_.LogProgress("\r\n INI   : Found port setting (" + s.Port.given +
                             ", Baud=" + std::to_string(s.BaudRate) + ").");
        } else {
            // A port named for this run by its path or identity has no COM number to show.
            log_.LogProgress("\r\n PORT  : " + s.Port.Name() +
                             ", Baud=" + std::to_string(s.BaudRate) + ".");
        }
        if (s.DownloadDelay.Ms() != 0) {
            log_.LogProgress("\r\n       : DownloadDelay = " +
                             std::to_string(s.DownloadDelay.Ms()));
        }
        if (s.DownloadDelayClampedFrom) {
            log_.LogProgress("\r\n       : Kavlo.ini holds DownloadDelay=" +
                             std::to_string(*s.DownloadDelayClampedFrom) + ", outside " +
                             common::kDownloadDelayRangeText + "; using " +
                             std::to_string(s.DownloadDelay.Ms()) + ".");
        }
        log_.LogProgress("\r\nChecking for Brontel on COM port:");
        IdentifyDevice();
        if (state_.Identity.ConnectionLetter != 0) {
            LogEchoRecovery();
            if (state_.DeviceConnection == 0 && FailureReason().empty()) {
                Fail(UnknownConnectionText());
            }
            return;
        }
        log_.LogProgress("\r\n RS232 : ERROR! Brontel not found.");
        log_.LogProgress(kNotFoundHint);
        if (!state_.Identity.PortOpened) {
            LogPortProblem();
        } else {
            Fail("no Brontel answered on " + s.Port.Name());
        }
        LogEchoRecovery();
    } else {
        log_.LogProgress("\r\nINI   : ERROR! No Kavlo.ini ComPort value.");
        log_.LogProgress("\r\n        Click on \"Port Setup\" to change port settings.");
        Fail("no COM port set in " + paths_.iniPath);
    }
}

// A keypad left in echo mode by a loader that stopped in the middle of a user image download
// echoes the identification's own bytes: the replies to the one-byte queries start with the
// command prefix (the connection type's may also be the late echo of the echo-off command's
// last byte), and no keypad gives the prefix as its letter or its bootloader state. Such a
// keypad ends the dead transfer once no byte has come for a while, and a quick retry would
// only keep it alive: stay quiet past that time and ask once more. A keypad that answers
// normally hears exactly the one identification as before.
void LoaderCommands::IdentifySerial() {
    DeviceIdentity& id = state_.Identity;
    echo_ = EchoRecovery::kNone;
    auto echoed = [&id] {
        return id.PortOpened &&
               (id.ConnectionLetter == cmd::kPrefix || id.BootloaderState == cmd::kPrefix);
    };
    identified_ = Link().Identify(id);
    if (!echoed()) {
        return;
    }
    devices_.clock.Sleep(kQuietForStalledTransferMs);
    identified_ = Link().Identify(id);
    echo_ = echoed() ? EchoRecovery::kStillEchoing : EchoRecovery::kRecovered;
}

// Our own lines, after the system's: what the keypad's echo meant and what to do.
void LoaderCommands::LogEchoRecovery() {
    if (echo_ == EchoRecovery::kRecovered) {
        log_.LogProgress(
            "\r\n ===> The keypad was still in a download that had been cut off; it was left "
            "to give up, then asked again.");
    } else if (echo_ == EchoRecovery::kStillEchoing) {
        log_.LogProgress(
            "\r\n ===> The keypad echoes what it is sent: it is still in a download that was "
            "cut off. Unplug it (or switch it off and on), plug it in again and retry.");
        Fail("the keypad on " + transport_.PortName() +
             " is still in a download that was cut off; unplug it and plug it in again");
    }
    echo_ = EchoRecovery::kNone;
}

void LoaderCommands::IdentifyDevice() {
    const PortSettings& s = state_.Settings;
    DeviceIdentity& id = state_.Identity;
    if (s.bBrontelK) {
        SetBox(Box::kFilePort, "Keyboard Port (Brontel-K)");
    } else {
        const std::string port =
            s.Port.kind == PortTarget::Kind::kComPort ? s.Port.given : s.Port.Name();
        SetBox(Box::kFilePort, "Port = " + port + "  (" + std::to_string(s.BaudRate) + " baud)");
    }
    state_.DeviceConnection = 0;
    id.ConnectionLetter = 0;

    SetBusy(true);
    log_.LogProgress(s.bBrontelK ? "\r\n USB   : Contacting device. "
                                 : "\r\n RS232 : Contacting device. ");
    if (s.bBrontelK) {
        identified_ = Link().Identify(id);
    } else {
        IdentifySerial();
    }
    if (!s.bBrontelK && !id.PortOpened) {
        log_.LogProgress("Can't open COM. ");
    }
    SetBusy(false);

    ShowConnection();
    ShowMemoryStates();
    if (s.bBrontelK) {
        ShowHidVersion();
    } else {
        ShowSerialVersion();
    }
    SetButton(ToolButton::kEraseRom, CanErase(id.FirmwareVersion));
    SetButton(ToolButton::kEraseNv, CanErase(id.FirmwareVersion));
}

namespace {

struct Connection {
    char letter;
    const char* name;
    char stored;        // DeviceConnection
    bool brontelGreen;  // the version label turns green too
};

const Connection kConnections[] = {
    {'K', "USB HID", 'K', true},           {'R', "RS232", 'R', true},
    {'U', "Virtual COM", 'V', false},      {'V', "USB CDC Virtual COM", 'V', false},
    {'X', "TCP/IP (Ethernet)", 'X', true},
};

const Connection* FindConnection(uint8_t letter) {
    const char upper = static_cast<char>(std::toupper(letter));
    for (const Connection& c : kConnections) {
        if (c.letter == upper) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

std::string ConnectionTypeName(uint8_t letter) {
    const Connection* c = FindConnection(letter);
    return c != nullptr ? c->name : "unknown";
}

void LoaderCommands::ShowConnection() {
    const Connection* c = FindConnection(state_.Identity.ConnectionLetter);
    SetBox(Box::kFilePort2,
           "Connection type = " + ConnectionTypeName(state_.Identity.ConnectionLetter));
    if (c == nullptr) {
        log_.LogProgress("Failed.");
        SetLabel(Label::kFilePort, LabelColor::kRed);
        SetButton(ToolButton::kDownload, false);
        return;
    }
    log_.LogProgress("SUCCESS.");
    state_.DeviceConnection = c->stored;
    SetLabel(Label::kFilePort, LabelColor::kGreen);
    if (c->brontelGreen) {
        SetLabel(Label::kBrontel, LabelColor::kGreen);
    }
    SetButton(ToolButton::kDownload, true);
}

void LoaderCommands::ShowMemoryStates() {
    const DeviceIdentity& id = state_.Identity;
    switch (id.BootloaderState) {
        case 'N':
            SetBox(Box::kBootloader, "No");
            break;
        case 'Y':
            SetBox(Box::kBootloader, "Installed");
            break;
        case 'y':
            SetBox(Box::kBootloader, "installed");
            break;
        default:
            SetBox(Box::kBootloader, "n/a");
    }
    SetBox(Box::kNv, UserMemoryState(id));
    if (!ReportsRomBlank(id.FirmwareVersion)) {
        SetBox(Box::kRom, "Unknown");
    } else {
        SetBox(Box::kRom, (id.StatusFlags & kStatusRomBlank) != 0 ? "Blank" : "Unknown");
    }
}

void LoaderCommands::ShowHidVersion() {
    DeviceIdentity& id = state_.Identity;
    log_.LogProgress("\r\n USB   : Getting version data. ");
    if (!Link().ReadVersion(id).Succeeded()) {
        log_.LogProgress("Failed.");
        SetBox(Box::kBrontel, "Version = unknown");
        SetLabel(Label::kBrontel, LabelColor::kRed);
        return;
    }
    SetBox(Box::kBootloader, id.BootloaderState == 'Y' ? "Yes" : "?");
    log_.LogProgress("SUCCESS.");
    SetBox(Box::kFirmware, HexByte(id.FirmwareVersion));
    SetBox(Box::kModelNumber, FamilyLabel(id.HardwareWord));
    SetBox(Box::kBrontel, "Brontel-K v" + std::to_string(id.FirmwareVersion >> 4) + "." +
                              std::to_string(id.FirmwareVersion & 0x0F));
}

void LoaderCommands::ShowSerialVersion() {
    const DeviceIdentity& id = state_.Identity;
    log_.LogProgress("\r\n RS232 : Getting version information. ");
    if (id.VersionText.empty()) {
        log_.LogProgress("Failed.");
        SetBox(Box::kBrontel, "Version = unknown");
        SetLabel(Label::kBrontel, LabelColor::kRed);
        return;
    }
    log_.LogProgress("SUCCESS.");
    std::string version = id.VersionText;
    if (IsV6Hardware(id.FirmwareVersion) && !id.SuffixText.empty()) {
        version += "    (" + id.SuffixText + ")";
    }
    SetBox(Box::kBrontel, version);
    SetLabel(Label::kBrontel, LabelColor::kGreen);
    if (!id.InfoText.empty()) {
        SetBox(Box::kBrontel2, id.InfoText);
    }
    if (id.FirmwareVersion != 0) {
        SetBox(Box::kFirmware, HexByte(id.FirmwareVersion));
    }
    if (id.HardwareWord != 0) {
        SetBox(Box::kModelNumber, FamilyLabel(id.HardwareWord));
    }
}

}  // namespace loader
