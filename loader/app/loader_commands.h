// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/prompter.h"
#include "loader/app/loader_state.h"
#include "loader/app/loader_view.h"
#include "loader/app/progress_channel.h"
#include "loader/link/device_protocol.h"
#include "loader/link/device_result.h"
#include "loader/link/device_search.h"
#include "loader/link/hid_backend.h"
#include "loader/link/hid_device_link.h"
#include "loader/link/hid_link.h"
#include "loader/link/serial_device_link.h"
#include "loader/link/serial_transport.h"
#include "wire/serial_port.h"

namespace loader {

// The platform pieces the commands talk to the device through.
struct LoaderDevices {
    SerialPort& serialPort;
    HidBackend& hidBackend;
    common::Clock& clock;
};

// Where the loader keeps its files.
struct LoaderPaths {
    std::string dataFolder;  // ends with a separator
    std::string iniPath;     // Kavlo.ini in the data folder, or the file kavlo-cli --ini names

    static LoaderPaths InDataFolder(const std::string& dataFolder);
};

// What a download did.
struct DownloadOutcome {
    std::optional<DeviceResult> result;  // the transfer's; nothing when nothing was sent
    bool closeLoader = false;            // an automatic download succeeded: the loader ends now
    std::optional<int64_t> expectedMs;   // the transfer's expected duration, when it ran
    std::optional<int64_t> durationMs;   // and how long it took
    // A dry run: every check passed and the transfer would have started now (expectedMs is
    // its estimate); nothing was sent.
    bool wouldStart = false;

    // The result's number, as the log shows it.
    std::optional<int> ResultNumber() const {
        return result ? std::optional<int>(ErrorNumber(*result)) : std::nullopt;
    }
    bool Succeeded() const { return ResultNumber() == 0; }
};

// The loader's commands, once, for the window and for kavlo-cli. Each runs to completion on
// the calling thread and reports through the view; the window's handlers and the CLI call
// these verbs, never each other.
class LoaderCommands {
public:
    // The open dialog: the chosen path, or nothing when the user cancels.
    using FileChooser = std::function<std::optional<std::string>(const std::string& folder)>;

    // For a view without a panel (a terminal).
    LoaderCommands(LoaderView& view, common::Prompter& prompter, LoaderDevices devices,
                   LoaderPaths paths);
    // For a window: it also shows the panel and clears its log.
    LoaderCommands(WindowView& window, common::Prompter& prompter, LoaderDevices devices,
                   LoaderPaths paths);

    const LoaderPaths& Paths() const { return paths_; }
    // Laid over the settings at every load; for a run's own settings, never saved.
    void SetRunSettings(RunSettings run) { run_ = std::move(run); }
    // The port this run uses from now on instead of Kavlo.ini's (one already resolved, say).
    void SetRunPort(PortTarget port) { run_.port = std::move(port); }
    // Loads the settings and resolves the run's port: finds the port of usb:... or auto
    // (once; later loads carry what it found) and checks that a COM number has a device path.
    // True when the port can be opened by name; false with the reason.
    bool ResolvePortTarget();

    // Reads Kavlo.ini into the settings (with the run's own).
    void LoadPortSettings();
    // Writes the settings to Kavlo.ini (the download delay only with SaveDelay::kYes),
    // creating the data folder when it is missing. Throws std::system_error naming the file
    // when it cannot be written.
    void SavePortSettings(SaveDelay saveDelay = SaveDelay::kNo);
    // Looks for the device on COM1 to COM16 and USB HID and saves where it answered (see
    // loader::SearchDevice). Throws std::system_error when the settings cannot be saved.
    DeviceSearchResult SearchDevice(std::function<void(int comPort)> beforeProbe = {});

    // A device file named at start, in three steps: the window runs them from its creation
    // and its start-up timers; StartWithFile runs them at once.
    // Logs the data folder and opens a single argument; false when its type is unknown (then
    // nothing more happens at start-up).
    bool OpenCommandLine(const std::vector<std::string>& args);
    // Identifies the device; true when the file read at start should now be downloaded.
    bool IdentifyAtStartup();
    // The download of the file read at start; acts once per run.
    DownloadOutcome AutoDownload();
    // Opens path, identifies and downloads, as the loader started with a file does. Stops
    // after a file that cannot be read: nothing would be sent.
    DownloadOutcome StartWithFile(const std::string& path);
    // The same with an image compiled in memory from the definition at path (the text form).
    DownloadOutcome StartWithImage(const std::string& path, const std::vector<uint8_t>& image);

    // Reads the port settings and identifies the device; true when a device answered.
    bool Identify();
    // Empties the status boxes and the log, then identifies.
    bool Ping();
    // Asks for a device file and reads it; true when it was read.
    bool OpenFile(const FileChooser& choose);
    // Sends the file held to the device after the checks and questions of its kind, and
    // appends the download to the history in the data folder.
    DownloadOutcome Download();
    // The CDC serial number (0 to 9999) the next user image downloads carry instead of the
    // file's; nothing: the file's own. Only those two bytes of the image sent differ from
    // the file; the image held stays as read.
    void SetCdcSerial(std::optional<int> serial) { cdcSerial_ = serial; }
    // Download then makes every check and asks every question, and stops where the transfer
    // would start: nothing of the file is sent and nothing goes into the history.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }
    // Holds an image compiled from a definition in memory (the text form) as a download file
    // read from path would be held; nothing is written. Logs what was compiled.
    void HoldCompiledImage(const std::string& path, const std::vector<uint8_t>& image);
    // Whether the device's link (as the settings choose it) takes downloads at all: success, or
    // the refusal in words.
    DeviceResult CanDownload() { return Link().CanDownload(); }
    // The program named in the download history ("kavlo" unless told otherwise).
    void SetProgramName(std::string name) { programName_ = std::move(name); }
    // The erase operation's result, or nothing when it was not attempted.
    std::optional<DeviceResult> EraseRom();
    std::optional<DeviceResult> EraseUser();

    // The hidden diagnostics: empty the log and the bar; compare the .hex and .ckd images.
    void ClearLogAndBar();
    void CompareUserImages();

    // What Download does with a user image that is not whole (cut short, or no user image at
    // all): the window asks, kavlo-cli refuses it (hint: how to send it anyway) unless told to
    // send it.
    enum class UnsoundImage { kAsk, kRefuse, kSend };
    void SetUnsoundImage(UnsoundImage policy, std::string hint = {}) {
        unsoundImage_ = policy;
        unsoundHint_ = std::move(hint);
    }
    // What the last Download went ahead despite (an image that is not whole, macros of a .ckd
    // that its conversion leaves out), a sentence each: for kavlo-cli's JSON.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // The folder the open dialog starts in: where the editor saves its definitions.
    std::string OpenDialogFolder() const;
    // Why the last command did not succeed, in a few words for a script or a status line
    // (the file or port with the system's reason, say); empty after a success.
    const std::string& FailureReason() const { return failure_; }

    LoaderState& State() { return state_; }
    const LoaderState& State() const { return state_; }
    // What the window's panel shows, as the commands left it.
    TargetPanel& Panel() { return panel_; }
    const TargetPanel& Panel() const { return panel_; }

private:
    // Panel changes, each shown at once.
    void SetBox(Box box, const std::string& text);
    void SetLabel(Label label, LabelColor color);
    void SetButton(ToolButton button, bool enabled);
    void SetBusy(bool busy);
    void ShowPanel();
    void ClearLog();
    void ShowBar();

    void DetectDevice();
    void IdentifyDevice();
    void IdentifySerial();
    void LogEchoRecovery();
    void ShowConnection();
    void ShowMemoryStates();
    void ShowHidVersion();
    void ShowSerialVersion();
    void ClearStatusBoxes();
    void SetFileLabels(LabelColor color);
    // Reads path into the state's files with the texts of origin; true on success.
    bool ReadFile(const std::string& path, OpenOrigin origin);
    // Logs why the serial port did not open, and remembers it as the failure.
    void LogPortProblem();
    // The device's link as the settings choose it: USB HID or the serial port.
    DeviceLink& Link();
    void LogEraseFailure(const DeviceResult& result, const char* failureLine);
    std::string UnknownConnectionText() const;
    void EndErase();
    void Fail(const std::string& reason) { failure_ = reason; }

    // Download checks by kind; true when the transfer may go ahead.
    bool CheckUserImage(const UserImage& image);
    bool CheckRom();
    bool CheckUpgrade();
    bool CheckScanner();
    bool RefuseUnreadFile();
    bool CheckWholeImage(int type);
    bool ConfirmKeysLeftOut();
    void NoteCkdKeysLeftOut(const std::string& path);
    DownloadOutcome RunTransfer();
    DownloadOutcome DryRun();
    // The user image of that kind as it is sent: with the CDC serial number asked for.
    std::vector<uint8_t> UserImageToSend(int type) const;
    DownloadOutcome DownloadHeldFile();
    // Download history: what was opened (path and digests, by FileType), the record of a
    // download, and the line of our own that says when an opened image was last downloaded.
    struct OpenedFile {
        std::string path;
        std::string fileSha256;
        std::string imageSha256;
    };
    void NoteOpenedFile(const std::string& path, int fileType);
    void RecordDownload(const DownloadOutcome& outcome);
    void Cancelled();
    void Refuse(const std::string& caption, const std::string& text, common::MessageIcon icon);

    LoaderView& view_;
    WindowView* window_ = nullptr;
    common::Prompter& prompter_;
    LoaderDevices devices_;
    LoaderPaths paths_;
    LoaderState state_;
    TargetPanel panel_;
    ProgressBar bar_;
    ProgressChannel log_;
    SerialTransport transport_;
    HidLink hid_;
    SerialDeviceLink serialLink_{transport_};
    HidDeviceLink hidLink_{hid_};
    RunSettings run_;
    bool autoDownloadDone_ = false;
    // The keypad echoed the loader's bytes at the last identification: a download to it had
    // been cut off (see IdentifyDevice).
    enum class EchoRecovery { kNone, kRecovered, kStillEchoing } echo_ = EchoRecovery::kNone;
    DeviceResult identified_;  // what the link said at the last identification
    int busyDepth_ = 0;
    std::string failure_;
    UnsoundImage unsoundImage_ = UnsoundImage::kAsk;
    std::string unsoundHint_;
    std::vector<std::string> warnings_;
    std::array<std::string, kFileScn + 1> readPath_;  // the file last read of each kind
    std::vector<int> ckdKeysLeftOut_;                 // of the .ckd last read
    std::array<OpenedFile, 6> opened_;
    std::string programName_ = "kavlo";
    std::optional<int> cdcSerial_;
    bool dryRun_ = false;
};

// Two upper-case hexadecimal digits of a version byte, as the status panel shows it.
std::string HexByte(uint8_t value);

}  // namespace loader
