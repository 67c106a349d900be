#include <cctype>

#include "common/download_delay.h"
#include "loader/app/loader_commands.h"
#include "loader/link/device_protocol.h"

namespace loader {

namespace {

const char* kNotFoundHint = "\r\n ===> Check your Brontel cable or adjust Port Setup.";

std::string FamilyLabel(uint16_t hardwareWord) {
    return (hardwareWord & 1) != 0 ? "712/716/717/718/721" : "711/715";
}

}  // namespace

void LoaderCommands::DetectDevice() {
    view_.LogProgress("Reading KAVLO.INI:");
    LoadPortSettings();
    const PortSettings& s = state_.Settings;
    if (s.bBrontelK) {
        view_.LogProgress("\r\n INI   : Found port setting Brontel-K");
        view_.LogProgress("\r\nChecking for Brontel-K on USB HID:");
        IdentifyDevice();
        if (state_.Identity.ConnectionLetter != 0) {
            return;
        }
        view_.LogProgress("\r\n USB   : ERROR! Brontel not found.");
        view_.LogProgress(kNotFoundHint);
        if (hid_.LastFindStatus() == HidFindStatus::kPermissionDenied) {
            view_.LogProgress(kHidPermissionDeniedText);
        }
    } else if (s.ComPort != 0) {
        view_.LogProgress("\r\n INI   : Found port setting (COM" + std::to_string(s.ComPort) +
                          ", Baud=" + std::to_string(s.BaudRate) + ").");
        if (s.DownloadDelay != 0) {
            view_.LogProgress("\r\n       : DownloadDelay = " + std::to_string(s.DownloadDelay));
        }
        if (s.DownloadDelayClampedFrom) {
            view_.LogProgress("\r\n       : Kavlo.ini holds DownloadDelay=" +
                              std::to_string(*s.DownloadDelayClampedFrom) + ", outside " +
                              common::kDownloadDelayRangeText + "; using " +
                              std::to_string(s.DownloadDelay) + ".");
        }
        view_.LogProgress("\r\nChecking for Brontel on COM port:");
        IdentifyDevice();
        if (state_.Identity.ConnectionLetter != 0) {
            return;
        }
        view_.LogProgress("\r\n RS232 : ERROR! Brontel not found.");
        view_.LogProgress(kNotFoundHint);
        if (!state_.Identity.PortOpened) {
            LogPortPermissionHint();
        }
    } else {
        view_.LogProgress("\r\nINI   : ERROR! No Kavlo.ini ComPort value.");
        view_.LogProgress("\r\n        Click on \"Port Setup\" to change port settings.");
    }
}

void LoaderCommands::IdentifyDevice() {
    const PortSettings& s = state_.Settings;
    DeviceIdentity& id = state_.Identity;
    if (s.bBrontelK) {
        view_.SetBoxText(Box::FilePort, "Keyboard Port (Brontel-K)");
    } else {
        view_.SetBoxText(Box::FilePort, "Port = COM" + std::to_string(s.ComPort) + "  (" +
                                            std::to_string(s.BaudRate) + " baud)");
    }
    state_.DeviceConnection = 0;
    id.ConnectionLetter = 0;

    view_.SetBusy(true);
    if (s.bBrontelK) {
        view_.LogProgress("\r\n USB   : Contacting device. ");
        if (hid_.FindHidDevice()) {
            id.ConnectionLetter = 'K';
        }
    } else {
        view_.LogProgress("\r\n RS232 : Contacting device. ");
        IdentifySerialDevice(transport_, false, id);
        if (!id.PortOpened) {
            view_.LogProgress("Can't open COM. ");
        }
    }
    view_.SetBusy(false);

    ShowConnection();
    ShowMemoryStates();
    if (s.bBrontelK) {
        ShowHidVersion();
    } else {
        ShowSerialVersion();
    }
    bool erasable = id.FirmwareVersion >= 0x40;
    view_.SetButtonEnabled(ToolButton::EraseRom, erasable);
    view_.SetButtonEnabled(ToolButton::EraseNv, erasable);
}

void LoaderCommands::ShowConnection() {
    struct Connection {
        char letter;
        const char* text;
        char stored;
        bool brontelGreen;
    };
    static const Connection kConnections[] = {
        {'K', "Connection type = USB HID", 'K', true},
        {'R', "Connection type = RS232", 'R', true},
        {'U', "Connection type = Virtual COM", 'V', false},
        {'V', "Connection type = USB CDC Virtual COM", 'V', false},
        {'X', "Connection type = TCP/IP (Ethernet)", 'X', true},
    };
    char letter = static_cast<char>(std::toupper(state_.Identity.ConnectionLetter));
    for (const Connection& c : kConnections) {
        if (c.letter == letter) {
            view_.SetBoxText(Box::FilePort2, c.text);
            view_.LogProgress("SUCCESS.");
            state_.DeviceConnection = c.stored;
            view_.SetLabelColor(Label::FilePort, LabelColor::Green);
            if (c.brontelGreen) {
                view_.SetLabelColor(Label::Brontel, LabelColor::Green);
            }
            view_.SetButtonEnabled(ToolButton::Download, true);
            return;
        }
    }
    view_.SetBoxText(Box::FilePort2, "Connection type = unknown");
    view_.LogProgress("Failed.");
    view_.SetLabelColor(Label::FilePort, LabelColor::Red);
    view_.SetButtonEnabled(ToolButton::Download, false);
}

void LoaderCommands::ShowMemoryStates() {
    const DeviceIdentity& id = state_.Identity;
    switch (id.BootloaderState) {
        case 'N':
            view_.SetBoxText(Box::Bootloader, "No");
            break;
        case 'Y':
            view_.SetBoxText(Box::Bootloader, "Installed");
            break;
        case 'y':
            view_.SetBoxText(Box::Bootloader, "installed");
            break;
        default:
            view_.SetBoxText(Box::Bootloader, "n/a");
    }
    if (id.FirmwareVersion >= 0x60) {
        bool lowerCase = (id.ConnectionLetter & 0x20) != 0;
        view_.SetBoxText(Box::Nv, lowerCase ? "Programmed" : "Blank");
    } else {
        view_.SetBoxText(Box::Nv, (id.StatusFlags & kStatusUserBlank) != 0 ? "Blank" : "Unknown");
    }
    if (id.FirmwareVersion < 0x50) {
        view_.SetBoxText(Box::Rom, "Unknown");
    } else {
        view_.SetBoxText(Box::Rom, (id.StatusFlags & kStatusRomBlank) != 0 ? "Blank" : "Unknown");
    }
}

void LoaderCommands::ShowHidVersion() {
    DeviceIdentity& id = state_.Identity;
    view_.LogProgress("\r\n USB   : Getting version data. ");
    std::optional<HidStatusReport> report = hid_.ReadHidStatus();
    if (!report) {
        id.FirmwareVersion = 0;
        id.HardwareWord = 0;
        view_.LogProgress("Failed.");
        view_.SetBoxText(Box::Brontel, "Version = unknown");
        view_.SetLabelColor(Label::Brontel, LabelColor::Red);
        return;
    }
    id.FirmwareVersion = report->FirmwareVersion();
    id.HardwareWord = report->HardwareWord();
    if (report->BootloaderInstalled()) {
        id.BootloaderState = 'Y';
        view_.SetBoxText(Box::Bootloader, "Yes");
    } else {
        id.BootloaderState = '?';
        view_.SetBoxText(Box::Bootloader, "?");
    }
    view_.LogProgress("SUCCESS.");
    view_.SetBoxText(Box::Firmware, HexByte(id.FirmwareVersion));
    view_.SetBoxText(Box::ModelNumber, FamilyLabel(id.HardwareWord));
    view_.SetBoxText(Box::Brontel, "Brontel-K v" + std::to_string(id.FirmwareVersion >> 4) + "." +
                                       std::to_string(id.FirmwareVersion & 0x0F));
}

void LoaderCommands::ShowSerialVersion() {
    const DeviceIdentity& id = state_.Identity;
    view_.LogProgress("\r\n RS232 : Getting version information. ");
    if (id.VersionText.empty()) {
        view_.LogProgress("Failed.");
        view_.SetBoxText(Box::Brontel, "Version = unknown");
        view_.SetLabelColor(Label::Brontel, LabelColor::Red);
        return;
    }
    view_.LogProgress("SUCCESS.");
    std::string version = id.VersionText;
    if (id.FirmwareVersion >= 0x60 && !id.SuffixText.empty()) {
        version += "    (" + id.SuffixText + ")";
    }
    view_.SetBoxText(Box::Brontel, version);
    view_.SetLabelColor(Label::Brontel, LabelColor::Green);
    if (!id.InfoText.empty()) {
        view_.SetBoxText(Box::Brontel2, id.InfoText);
    }
    if (id.FirmwareVersion != 0) {
        view_.SetBoxText(Box::Firmware, HexByte(id.FirmwareVersion));
    }
    if (id.HardwareWord != 0) {
        view_.SetBoxText(Box::ModelNumber, FamilyLabel(id.HardwareWord));
    }
}

void LoaderCommands::mnuPingBrontelClick() {
    ClearStatusBoxes();
    view_.ClearLog();
    view_.Repaint();
    DetectDevice();
}

void LoaderCommands::mnuPortSettingsClick() {
    if (view_.ShowPortSettings()) {
        mnuPingBrontelClick();
    }
}

}  // namespace loader
