#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/prompter.h"
#include "loader/app/loader_state.h"
#include "loader/app/loader_view.h"
#include "loader/link/hid_backend.h"
#include "loader/link/hid_link.h"
#include "wire/serial_port.h"
#include "loader/link/serial_transport.h"

namespace loader {

// The platform pieces the commands talk to the device through.
struct LoaderDevices {
    SerialPort& serialPort;
    HidBackend& hidBackend;
    common::Clock& clock;
};

// The loader's commands, once, for the window and for kavlo-cli. Handlers carry the names of
// the window's handlers; each runs to completion on the calling thread.
class LoaderCommands {
public:
    LoaderCommands(LoaderView& view, common::Prompter& prompter, LoaderDevices devices,
                   LoaderState& state);

    // Kavlo.ini to use instead of the one in the data folder (kavlo-cli --ini).
    void SetIniPath(const std::string& path) { iniPath_ = path; }
    std::string IniPath() const;
    // Applied to the settings after every load; for run-only overrides, never saved.
    void SetSettingsOverride(std::function<void(PortSettings&)> adjust) {
        override_ = std::move(adjust);
    }
    // Reads Kavlo.ini into the state (with the override), as identification does.
    void LoadPortSettings();

    // Window creation: the data folder, the first log line and the command-line file.
    // Returns false when a command-line file of unknown type stopped creation (then the
    // start-up timers are not started).
    bool FormCreate(const std::string& dataFolder, const std::vector<std::string>& args);
    // The folder the open dialog starts in: where the editor saves its definitions.
    std::string OpenDialogFolder() const;

    void DetectDevice();
    void mnuPingBrontelClick();
    void mnuPortSettingsClick();

    void btnOpenClick();
    // The transfer's result, or nothing when no transfer was attempted.
    std::optional<int> btnDownloadClick();
    // The erase operation's result, or nothing when it was not attempted.
    std::optional<int> btnEraseRomClick();
    std::optional<int> btnEraseNvClick();

    void TimerAboutTimer();
    void TimerStartupTimer();
    std::optional<int> TimerAutoDownloadTimer();

    void btnClearClick();
    void Button1Click();

    HidLink& Hid() { return hid_; }
    LoaderDevices& Devices() { return devices_; }
    SerialTransport& Transport() { return transport_; }
    LoaderState& State() { return state_; }

private:
    void IdentifyDevice();
    void ShowConnection();
    void ShowMemoryStates();
    void ShowHidVersion();
    void ShowSerialVersion();
    void ClearStatusBoxes();
    void SetFileLabels(LabelColor color);
    // Reads path into the state's files with the texts of origin; true on success.
    bool OpenFile(const std::string& path, OpenOrigin origin);
    void LogPortPermissionHint();
    void LogEraseFailure(int result, const char* failureLine);
    void EndErase();

    // Download checks by kind; true when the transfer may go ahead.
    bool CheckUserImage(const UserImage& image);
    bool CheckRom();
    bool CheckUpgrade();
    bool CheckScanner();
    bool RefuseUnreadFile();
    int RunTransfer();
    void Cancelled();

    LoaderView& view_;
    common::Prompter& prompter_;
    LoaderDevices devices_;
    LoaderState& state_;
    SerialTransport transport_;
    HidLink hid_;
    std::string iniPath_;
    std::function<void(PortSettings&)> override_;
    bool autoDownloadDone_ = false;
};

// Two upper-case hexadecimal digits of a version byte, as the status panel shows it.
std::string HexByte(uint8_t value);

}  // namespace loader
