#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "common/clock.h"
#include "common/data_folder.h"
#include "common/download_delay.h"
#include "common/profile_file.h"
#include "common/prompter.h"
#include "common/text_util.h"
#include "loader/app/loader_commands.h"
#include "loader/link/com_port_path.h"
#include "loader/link/device_search.h"
#include "loader/link/hid_hidapi_backend.h"
#include "loader/link/serial_port_posix.h"

namespace cli {

namespace {

// The loader's window on a terminal: log lines on stderr as the window shows them, and a
// progress bar below the log while a transfer runs on a terminal.
class TerminalView : public loader::LoaderView {
public:
    TerminalView() : drawBar_(isatty(STDERR_FILENO) != 0) {}

    void LogProgress(const std::string& text) override {
        text_ += text;
        if (!text.empty()) {
            EraseBar();
            for (char c : text) {
                if (c == '\r') {
                    continue;
                }
                std::cerr << c;
                column_ = c == '\n' ? 0 : column_ + 1;
            }
        }
        if (barEnabled_ && position_ < maximum_) {
            ++position_;
        }
        DrawBar();
        std::cerr << std::flush;
    }
    // The terminal keeps what was written; the JSON log holds the whole run.
    void ClearLog() override {}
    void SetBoxText(loader::Box, const std::string&) override {}
    void SetLabelColor(loader::Label, loader::LabelColor) override {}
    void SetButtonEnabled(loader::ToolButton, bool) override {}
    void SetProgressMaximum(int maximum) override { maximum_ = maximum; }
    int ProgressMaximum() const override { return maximum_; }
    void SetProgressEnabled(bool enabled) override {
        barEnabled_ = enabled;
        if (!enabled) {
            EraseBar();
        }
    }
    void SetProgressPosition(int position) override { position_ = position; }
    void SetBusy(bool) override {}
    void Repaint() override {}
    void CloseMain() override {}
    std::optional<std::string> ChooseDeviceFile(const std::string&) override {
        return std::nullopt;
    }
    bool ShowPortSettings() override { return false; }
    void ShowSplash() override {}
    void CloseSplash() override {}
    void StartTimer(loader::StartupTimer timer, int) override {
        autoDownloadStarted_ |= timer == loader::StartupTimer::AutoDownload;
    }

    const std::string& Text() const { return text_; }
    bool AutoDownloadStarted() const { return autoDownloadStarted_; }
    // Ends the log's last line so the shell's prompt starts on its own.
    void Finish() {
        EraseBar();
        if (!text_.empty()) {
            std::cerr << "\n" << std::flush;
        }
    }

private:
    static constexpr int kBarWidth = 40;

    void DrawBar() {
        if (!drawBar_ || !barEnabled_ || maximum_ <= 0) {
            return;
        }
        int filled = position_ * kBarWidth / maximum_;
        if (barShown_ && filled == shownFilled_) {
            return;
        }
        EraseBar();
        std::cerr << "\n[" << std::string(filled, '#') << std::string(kBarWidth - filled, '.')
                  << "] " << position_ * 100 / maximum_ << "%";
        barShown_ = true;
        shownFilled_ = filled;
    }
    // The bar sits on the line below the log's current line; go back to where the log ends.
    void EraseBar() {
        if (!barShown_) {
            return;
        }
        std::cerr << "\r\x1b[K\x1b[1A";
        if (column_ > 0) {
            std::cerr << "\x1b[" << column_ << "C";
        }
        barShown_ = false;
    }

    bool drawBar_;
    bool barEnabled_ = false;
    bool barShown_ = false;
    int shownFilled_ = -1;
    int maximum_ = 1;
    int position_ = 0;
    int column_ = 0;
    bool autoDownloadStarted_ = false;
    std::string text_;
};

// Message boxes on a terminal: questions are asked there, answered by --yes, or count as
// Cancel when nobody can answer.
class TerminalPrompter : public common::Prompter {
public:
    explicit TerminalPrompter(bool yes) : yes_(yes) {}

    void Notice(const std::string& caption, const std::string& text, common::MessageIcon) override {
        std::cerr << "\n[" << caption << "] " << Plain(text) << "\n" << std::flush;
    }
    common::Answer Question(const std::string& caption, const std::string& text,
                            common::MessageIcon) override {
        std::cerr << "\n[" << caption << "] " << Plain(text) << "\n";
        if (yes_) {
            std::cerr << "OK (--yes)\n" << std::flush;
            return common::Answer::Ok;
        }
        if (isatty(STDIN_FILENO) == 0) {
            std::cerr << "Cancel (no terminal to ask; --yes answers OK)\n" << std::flush;
            return common::Answer::Cancel;
        }
        std::cerr << "OK or Cancel? [o/C] " << std::flush;
        std::string answer;
        std::getline(std::cin, answer);
        answer = common::ToUpperAscii(common::Trim(answer));
        return answer == "O" || answer == "OK" || answer == "Y" || answer == "YES"
                   ? common::Answer::Ok
                   : common::Answer::Cancel;
    }
    common::Answer YesNoCancel(const std::string& caption, const std::string& text,
                               common::MessageIcon icon) override {
        return Question(caption, text, icon) == common::Answer::Ok ? common::Answer::Yes
                                                                   : common::Answer::Cancel;
    }

private:
    static std::string Plain(std::string text) {
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
            text.replace(at, 2, "\n");
        }
        return text;
    }
    bool yes_;
};

struct UsageError {
    std::string message;
};

// The run-only overrides; Kavlo.ini is never written with them.
std::function<void(loader::PortSettings&)> Overrides(const CliOptions& options) {
    std::optional<int> comPort;
    std::string path;
    if (options.port) {
        std::string text = *options.port;
        std::string number = common::EqualsNoCase(text.substr(0, 3), "COM") ? text.substr(3) : text;
        int n = common::ParseProfileInteger(number, -1);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos &&
            n >= 1 && n <= 255) {
            comPort = n;
        } else if (!text.empty() && text.front() == '/') {
            path = text;
        } else {
            throw UsageError{"--port takes COMn, a number from 1 to 255 or a device path"};
        }
    }
    if (options.baud && !loader::IsSupportedBaudRate(*options.baud)) {
        throw UsageError{"--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"};
    }
    if (options.delay && !common::IsDownloadDelayInRange(*options.delay)) {
        throw UsageError{std::string("--delay takes ") + common::kDownloadDelayRangeText};
    }
    return [options, comPort, path](loader::PortSettings& s) {
        if (comPort) {
            s.ComPort = *comPort;
        } else if (!path.empty()) {
            // The COM number that names this path, or COM1 mapped to it for this run.
            int found = 0;
            for (int n = loader::kMaxComPort; n >= 1; --n) {
                if (loader::ComPortOpenName(n, s.PortPaths) == path) {
                    found = n;
                }
            }
            s.ComPort = found != 0 ? found : 1;
            s.PortPaths[s.ComPort] = path;
        }
        if (options.baud) {
            s.BaudRate = *options.baud;
        }
        if (options.delay) {
            s.DownloadDelay = *options.delay;
            s.DownloadDelayClampedFrom.reset();  // the file's value is not used
        }
        if (options.hid) {
            s.bBrontelK = true;
        }
    };
}

std::string Letter(uint8_t letter) {
    return letter == 0 ? "" : std::string(1, char(letter));
}

void PrintJson(const nlohmann::ordered_json& json) {
    std::cout << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

enum class DeviceCommand { kIdentify, kDownload, kEraseRom, kEraseUser };

// One loader run on the real port and HID library, the way the window runs its commands.
class DeviceRun {
public:
    explicit DeviceRun(const CliOptions& options)
        : options_(options),
          prompter_(options.yes),
          state_(std::make_unique<loader::LoaderState>()),
          commands_(view_, prompter_, {port_, hid_, clock_}, *state_) {
        if (!options.ini.empty()) {
            commands_.SetIniPath(options.ini);
        }
        commands_.SetSettingsOverride(Overrides(options));
    }

    int Run(DeviceCommand command, const std::string& file) {
        std::optional<int> result;
        bool ok = false;
        switch (command) {
            case DeviceCommand::kIdentify:
                commands_.DetectDevice();
                ok = state_->DeviceConnection != 0;
                break;
            case DeviceCommand::kDownload:
                // The road of a file on the loader's command line, without waiting for timers.
                if (commands_.FormCreate(common::DataFolder(), {file})) {
                    commands_.TimerStartupTimer();
                    if (view_.AutoDownloadStarted()) {
                        result = commands_.TimerAutoDownloadTimer();
                    }
                }
                ok = result == 0;
                break;
            case DeviceCommand::kEraseRom:
            case DeviceCommand::kEraseUser:
                result = Erase(command);
                ok = result == 0;
                break;
        }
        view_.Finish();
        if (options_.json) {
            PrintJson(Json(command, result));
        }
        return ok ? kExitOk : kExitFailed;
    }

private:
    std::optional<int> Erase(DeviceCommand command) {
        commands_.DetectDevice();
        if (state_->DeviceConnection == 0) {
            return std::nullopt;
        }
        if (state_->Identity.FirmwareVersion < 0x40) {
            std::cerr << "\nkavlo-cli: erasing needs firmware v4.0 or later";
            return std::nullopt;
        }
        return command == DeviceCommand::kEraseRom ? commands_.btnEraseRomClick()
                                                   : commands_.btnEraseNvClick();
    }

    nlohmann::ordered_json Json(DeviceCommand command, std::optional<int> result) const {
        nlohmann::ordered_json json;
        if (command == DeviceCommand::kIdentify) {
            const loader::DeviceIdentity& id = state_->Identity;
            json["found"] = state_->DeviceConnection != 0;
            json["identity"] = {{"portOpened", id.PortOpened},
                                {"connectionLetter", Letter(id.ConnectionLetter)},
                                {"versionText", id.VersionText},
                                {"infoText", id.InfoText},
                                {"firmwareVersion", id.FirmwareVersion},
                                {"hardwareWord", id.HardwareWord},
                                {"bootloaderState", Letter(id.BootloaderState)},
                                {"statusFlags", id.StatusFlags},
                                {"suffixText", id.SuffixText}};
        } else if (result) {
            json["result"] = *result;
        }
        json["log"] = view_.Text();
        return json;
    }

    const CliOptions& options_;
    common::SystemClock clock_;
    loader::PosixSerialPort port_;
    loader::HidapiBackend hid_;
    TerminalView view_;
    TerminalPrompter prompter_;
    std::unique_ptr<loader::LoaderState> state_;
    loader::LoaderCommands commands_;
};

// The port dialog's search without the dialog; saves Kavlo.ini when a device is found.
int RunSearch(const CliOptions& options) {
    common::SystemClock clock;
    loader::PosixSerialPort port;
    loader::HidapiBackend backend;
    loader::HidLink hid(backend, clock);
    const std::string ini =
        options.ini.empty() ? common::DataFolder() + common::kKavloIniName : options.ini;
    loader::PortSettings settings = loader::LoadPortSettings(ini);
    loader::DeviceIdentity identity;
    loader::DeviceSearchLinks links{
        port, clock, hid, [&ini](const loader::PortSettings& s) { SavePortSettings(ini, s); },
        [](int n) { std::cerr << "\rSearching COM" << n << "... " << std::flush; }};
    loader::DeviceSearchResult result;
    try {
        result = loader::SearchDevice(settings, identity, links);
    } catch (const std::system_error& e) {
        std::cerr << "\nkavlo-cli: " << e.what() << "\n";
        return kExitFailed;
    }
    std::string message;
    if (result.outcome == loader::DeviceSearchResult::kFoundSerial) {
        message = "Found Brontel on COM" + std::to_string(result.comPort) + " (" +
                  loader::ComPortOpenName(result.comPort, settings.PortPaths) + "); saved in " +
                  ini;
    } else if (result.outcome == loader::DeviceSearchResult::kFoundHid) {
        message = "Found Brontel-K on USB HID; saved in " + ini;
    } else {
        message = loader::SearchFailureText(result);
    }
    std::cerr << "\r" << message << "\n";
    if (options.json) {
        PrintJson(
            {{"found", result.Found()},
             {"comPort",
              result.outcome == loader::DeviceSearchResult::kFoundSerial ? result.comPort : 0},
             {"hid", result.outcome == loader::DeviceSearchResult::kFoundHid},
             {"message", message}});
    }
    return result.Found() ? kExitOk : kExitFailed;
}

int RunGuarded(const CLI::App& app, const std::function<int()>& run) {
    try {
        return run();
    } catch (const UsageError& e) {
        std::cerr << "kavlo-cli: " << e.message << "\n" << app.help("", CLI::AppFormatMode::Normal);
        return kExitUsage;
    }
}

}  // namespace

void AddDeviceCommands(CLI::App& app, const CliOptions& options, int& exitCode) {
    auto add = [&](const char* name, const char* help, DeviceCommand command) {
        return app.add_subcommand(name, help)->callback([&app, &options, &exitCode, command] {
            exitCode = RunGuarded(app, [&] { return DeviceRun(options).Run(command, ""); });
        });
    };
    add("identify", "Find the device on the configured port and show what it reports",
        DeviceCommand::kIdentify);
    add("erase-rom", "Return the device's ROM settings to the factory defaults (v4+)",
        DeviceCommand::kEraseRom);
    add("erase-user", "Erase the custom key definitions (v4+)", DeviceCommand::kEraseUser);

    auto file = std::make_shared<std::string>();
    CLI::App* download = app.add_subcommand(
        "download", "Open FILE, identify the device and download the file, as kavlo FILE does");
    download->add_option("FILE", *file, "A .hex .ckd .rom .upg or .scn file")->required();
    download->callback([&app, &options, &exitCode, file] {
        exitCode = RunGuarded(
            app, [&] { return DeviceRun(options).Run(DeviceCommand::kDownload, *file); });
    });

    app.add_subcommand("search", "Look for the device on COM1 to COM16 and USB HID; save it")
        ->callback([&app, &options, &exitCode] {
            exitCode = RunGuarded(app, [&] { return RunSearch(options); });
        });
}

}  // namespace cli
