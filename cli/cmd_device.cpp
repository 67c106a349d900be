// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "cli/identity_json.h"
#include "cli/json_output.h"
#include "cli/port_option.h"
#include "cli/terminal_view.h"
#include "cli/text_form_image.h"
#include "cli/unit_station.h"
#include "common/append_file.h"
#include "common/clock.h"
#include "common/data_folder.h"
#include "common/file_read.h"
#include "common/sha256.h"
#include "common/utf8_path.h"
#include "loader/app/download_history.h"
#include "loader/app/identity_summary.h"
#include "loader/app/loader_commands.h"
#include "loader/app/port_selection.h"
#include "loader/app/serial_number_allocator.h"
#include "loader/files/held_image.h"
#include "loader/link/com_port_path.h"
#include "loader/link/port_settings.h"
#include "loader/link/system_devices.h"

namespace cli {

namespace {

// The five verbs; Run switches on them, and search is the only one that RunDevice lets through
// without resolving the port first.
enum class DeviceCommand { kIdentify, kDownload, kEraseRom, kEraseUser, kSearch };

// download --repeat and its options, and --force.
struct RepeatCliOptions {
    bool force = false;  // send a user image that is not whole
    bool repeat = false;
    // With --repeat: the number of keypads; below 1 is refused in RunDevice, and without it the
    // run's count is 0.
    std::optional<int> count;
    // With --repeat: the file that takes one JSON line per keypad; empty writes none and numbers
    // the first keypad 1.
    std::string log;
    bool stopOnFailure = false;
    std::optional<int> serialFrom;  // --serial-from N
    // Every check of the download and nothing of the file sent; only for a single download, not
    // with --repeat.
    bool dryRun = false;
    std::optional<int> waitSeconds;  // --wait[=SECONDS]; 0: as long as it takes
};

// The number of an erase's result, as the log knows it; nothing when no erase was tried.
template <typename Result>
std::optional<int> ErasedNumber(const std::optional<Result>& result) {
    // A tried erase gives its error number, which Run counts as success only when it is 0; an
    // erase that was never tried stays empty and so is never 0.
    return result ? std::optional<int>(loader::ErrorNumber(*result)) : std::nullopt;
}

// The highest unit number of a --repeat log written before, so that a run appending to it goes
// on from there; 0 for a new or empty log.
int LastUnitOfLog(const std::string& path) {
    // A log that is missing or cannot be read counts as empty: the run then starts at unit 1.
    std::string text;
    if (common::ReadFileInto(path, text) != common::FileReadStatus::kOk) {
        return 0;
    }
    int last = 0;
    size_t start = 0;
    // Walks the text line by line; a last line without a newline ends at the text's end.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        // Parsed without exceptions, so a broken or foreign line yields a discarded value that is
        // no object and is skipped; e.g. lines with unit 3 and unit 7 give 7.
        const nlohmann::json line =
            nlohmann::json::parse(text.begin() + static_cast<std::ptrdiff_t>(start),
                                  text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (line.is_object() && line.contains("unit") && line["unit"].is_number_integer()) {
            last = std::max(last, line["unit"].get<int>());
        }
        // end + 1 steps over the newline; after the last line it passes the text's size and ends
        // the loop.
        start = end + 1;
    }
    return last;
}

// Without --ini, the loader's paths in the data folder; with it, the given file while the data
// folder stays the same.
loader::LoaderPaths Paths(const CliOptions& options) {
    const std::string dataFolder = common::DataFolder();
    if (options.ini.empty()) {
        return loader::LoaderPaths::InDataFolder(dataFolder);
    }
    return {dataFolder, options.ini};
}

// One run of a loader command on the real port and HID library, through the verbs the window
// calls too.
class DeviceRun {
public:
    // Members are built in declaration order, not in this list's order: clock_, port_ and hid_
    // come before commands_, so the references it takes from them point at live objects.
    DeviceRun(const CliOptions& options, const loader::RunSettings& run, bool force)
        : options_(options),
          view_(ViewOptions{options.quiet, options.noProgress}),
          prompter_(options.yes),
          commands_(view_, prompter_, {*port_, *hid_, clock_}, Paths(options)) {
        // The command line's overrides for this run, set once for every verb; search clears them
        // again before it saves.
        commands_.SetRunSettings(run);
        // A script cannot look at a half image the way a user at the window can.
        using Unsound = loader::LoaderCommands::UnsoundImage;
        // Without --force an image that is not a whole user definition is refused, and the refusal
        // names the option that sends it anyway.
        commands_.SetUnsoundImage(force ? Unsound::kSend : Unsound::kRefuse,
                                  "kavlo-cli download --force sends it anyway.");
        commands_.SetProgramName("kavlo-cli");
        // The station and operator go into every record the run writes.
        commands_.SetRecordContext({options.station, options.operatorName, std::nullopt, "", ""});
    }

    // Runs one verb and returns its exit status: on failure the reason, its kind and the verb's
    // JSON go to ReportFailure; on success the JSON, or for identify the summary, is printed.
    int Run(DeviceCommand command, const std::string& file) {
        std::optional<int> result;
        bool ok = false;
        std::string message;
        switch (command) {
            case DeviceCommand::kIdentify:
                // A keypad that answered but left out its version is no identification.
                ok = commands_.Identify() && commands_.IdentityGap().empty();
                break;
            case DeviceCommand::kDownload: {
                // Set before the start, since StartWithFile and StartWithImage make the checks a
                // dry run reports.
                commands_.SetDryRun(dryRun_);
                // A compiled text form is sent from memory; any other file is opened by its name.
                const loader::DownloadOutcome outcome =
                    textForm_ ? commands_.StartWithImage(file, textForm_->image)
                              : commands_.StartWithFile(file);
                result = outcome.ResultNumber();
                expectedMs_ = outcome.expectedMs;
                durationMs_ = outcome.durationMs;
                wouldStart_ = outcome.wouldStart;
                // A dry run succeeds when the download would start, whatever number its result
                // holds.
                ok = dryRun_ ? outcome.wouldStart : result == 0;
                break;
            }
            case DeviceCommand::kEraseRom:
            case DeviceCommand::kEraseUser:
                if (commands_.Identify()) {
                    result = command == DeviceCommand::kEraseRom
                                 ? ErasedNumber(commands_.EraseRom())
                                 : ErasedNumber(commands_.EraseUser());
                }
                // An empty result compares unequal to 0, so an erase whose identification failed
                // counts as failed.
                ok = result == 0;
                break;
            case DeviceCommand::kSearch:
                ok = Search(message);
                break;
        }
        // The view is finished before any report or summary is written.
        view_.Finish();
        // The command's reason; a search that found nothing says why in its message.
        std::string error = ok                                                      ? std::string()
                            : commands_.FailureReason().empty() && !message.empty() ? message
                                                                                    : Reason();
        loader::FailureKind kind = ok ? loader::FailureKind::kNone : commands_.FailureKindOf();
        // An identify that answered but left a gap gets its own message and the identification
        // kind, unless the commands already gave a reason of their own.
        if (!ok && command == DeviceCommand::kIdentify && commands_.FailureReason().empty() &&
            !commands_.IdentityGap().empty()) {
            error = "the keypad on " + PortName() + " answered, but " + commands_.IdentityGap() +
                    ": the identification is incomplete";
            kind = loader::FailureKind::kIdentification;
        }
        // A failure the commands gave no kind still exits as kFailed, never with status 0.
        if (!ok && kind == loader::FailureKind::kNone) {
            kind = loader::FailureKind::kFailed;
        }
        if (!ok) {
            return ReportFailure(options_, "kavlo-cli", kind, error, commands_.Warnings(),
                                 Json(command, result, message));
        }
        if (options_.json) {
            // The text form's compile warnings come first, then those of the run.
            std::vector<std::string> warnings =
                textForm_ ? textForm_->warnings : std::vector<std::string>();
            warnings.insert(warnings.end(), commands_.Warnings().begin(),
                            commands_.Warnings().end());
            PrintJson(JsonEnvelope(ok, error, warnings, Json(command, result, message)));
        } else if (command == DeviceCommand::kIdentify) {
            PrintSummary();
        }
        return kExitOk;
    }

    // download FILE of the text form: compiled in memory, sent as the editor's export would be.
    void SetTextForm(std::optional<TextFormImage> textForm) { textForm_ = std::move(textForm); }
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }

    // Waits until a keypad answers where the run looks for it (the port, any port for auto,
    // the USB identity), at most seconds (0: as long as it takes). Asks with the
    // identification alone. kExitOk once one answers, else the exit status of the reason shown.
    int WaitForKeypad(int seconds) {
        // Loaded here because the wait comes before ResolvePort and Run.
        commands_.LoadPortSettings();
        const loader::PortSettings settings = commands_.State().Settings;
        // The HID keypad is refused as a usage error: this wait asks serial ports only.
        if (settings.bBrontelK) {
            return Report(
                "--wait waits for a keypad on a serial port; the HID keypad is looked for "
                "by the download itself",
                loader::FailureKind::kUsage);
        }
        const std::string where = settings.Port.given;
        std::cerr << "Waiting for a keypad on " << where
                  << (seconds > 0 ? " (at most " + std::to_string(seconds) + " s)" : "")
                  << "; Ctrl+C ends the wait.\n"
                  << std::flush;
        // With seconds 0 the end is now, but the time-out below is checked only for seconds above
        // 0, so the loop goes on until a keypad answers.
        const int64_t end = clock_.NowMs() + int64_t{seconds} * 1000;
        for (;;) {
            if (KeypadAnswers(settings)) {
                return kExitOk;
            }
            if (seconds > 0 && clock_.NowMs() >= end) {
                return Report(
                    "no keypad answered on " + where + " within " + std::to_string(seconds) + " s",
                    loader::FailureKind::kNoKeypad);
            }
            // One round every kWaitPollMs (250 ms) plus the time the asking takes; e.g. --wait=5
            // gives about 20 rounds at most.
            clock_.Sleep(kWaitPollMs);
        }
    }

    // Resolves the run's port before the command: finds the port of --port auto or usb:...,
    // checks that --port COMn has a device path. The exit status when it cannot.
    int ResolvePort() {
        // On success the port has its path; a searched port (auto or usb) is named on standard
        // error so the user sees which one was picked.
        if (!commands_.ResolvePortTarget()) {
            const loader::PortTarget& port = commands_.State().Settings.Port;
            if (!port.NeedsSearch()) {
                // A COM number that names no device: a wrong option value.
                return Report(commands_.FailureReason(), loader::FailureKind::kUsage);
            }
            return Report(commands_.FailureReason(), commands_.FailureKindOf());
        }
        const loader::PortTarget& port = commands_.State().Settings.Port;
        if (port.NeedsSearch()) {
            std::cerr << "Port " << port.given << ": " << port.path << "\n";
        }
        return kExitOk;
    }

    // Flashes keypads one after another until the count is reached or Ctrl+C.
    int Repeat(const std::string& file, const RepeatCliOptions& repeat) {
        // Settings are loaded and the download's own refusals checked once, before the file and
        // the first keypad.
        commands_.LoadPortSettings();
        if (const loader::DeviceResult refused = commands_.CanDownload(); !refused.Succeeded()) {
            std::string reason = refused.reason;
            // The reason's line breaks become spaces so the report stays on one line, e.g.
            // "a\r\nb" becomes "a b".
            for (size_t at; (at = reason.find("\r\n")) != std::string::npos;) {
                reason.replace(at, 2, " ");
            }
            return Report("download --repeat: " + reason, loader::FailureKind::kRefusedByCheck);
        }
        // The port as given (or Kavlo.ini's); the station resolves it for each keypad.
        const loader::PortTarget target = commands_.State().Settings.Port;
        // A fixed COM port without a device path cannot be found for each keypad: from --port that
        // is a usage error, from Kavlo.ini, or with no port at all, a missing port.
        if (!target.NeedsSearch() && target.path.empty()) {
            const std::string& ini = commands_.Paths().iniPath;
            if (options_.port) {
                return Report(
                    "--port " + target.given + ": " + loader::NoComPathText(target.comPort, ini),
                    loader::FailureKind::kUsage);
            }
            return Report(commands_.State().Settings.HasPort()
                              ? loader::NoComPathText(target.comPort, ini)
                              : "no COM port set in " + ini,
                          loader::FailureKind::kPortMissing);
        }
        // The text form is held as already compiled; any other file is opened once here, the
        // lambda returning FILE whatever it is asked.
        if (textForm_) {
            commands_.HoldCompiledImage(file, textForm_->image);
        } else if (!commands_.OpenFile([&file](const std::string&) { return file; })) {
            view_.Finish();
            return Report(commands_.FailureReason(), commands_.FailureKindOf());
        }
        // What the file alone tells is told before the first keypad, not at each one.
        if (!commands_.CheckFileBeforeDevice()) {
            view_.Finish();
            return Report(commands_.FailureReason(), commands_.FailureKindOf());
        }
        // The file's warnings are printed once for the whole run.
        for (const std::string& warning : commands_.Warnings()) {
            std::cerr << "kavlo-cli: warning: " << warning << "\n";
        }
        // Only with --serial-from; the state file lies beside the log, which RunDevice has made
        // sure was given.
        std::optional<loader::SerialNumberAllocator> serials;
        if (repeat.serialFrom) {
            serials.emplace(loader::SerialNumberAllocator::StatePathBeside(repeat.log),
                            *repeat.serialFrom);
            if (!StartSerials(*serials, repeat.count)) {
                return kExitFailed;
            }
        }
        // Opened once for appending and closed only after the station's block has ended.
        int logFd = -1;
        if (!repeat.log.empty()) {
            logFd = common::OpenForAppending(repeat.log);
            if (logFd < 0) {
                return Report("Cannot write \"" + repeat.log + "\": " +
                                  std::error_code(errno, std::generic_category()).message(),
                              loader::FailureKind::kFile);
            }
        }
        StationRun described;
        described.portGiven = target.given;
        loader::RepeatSummary summary;
        {
            // The station lives in this block, so it is gone before its log descriptor is closed
            // below.
            CliUnitStation station(commands_, *port_, clock_, view_, options_, target,
                                   std::move(described), logFd);
            // Ctrl+C is caught before the first keypad, so it ends the run after the current
            // keypad instead of ending the process.
            CliUnitStation::CatchInterrupt();
            std::cerr << "\nFlashing keypads with " << file
                      << "; Ctrl+C ends after the current one.\n";
            loader::RepeatOptions run;
            // Unit numbers go on from the log: e.g. a log whose highest unit is 7 starts this run
            // at 8; without a log the first unit is 1.
            run.firstUnit = repeat.log.empty() ? 1 : LastUnitOfLog(repeat.log) + 1;
            run.count = repeat.count.value_or(0);
            run.stopOnFailure = repeat.stopOnFailure;
            // Points at the optional's value, null without --serial-from; serials outlives the
            // run.
            run.serials = serials ? &*serials : nullptr;
            summary = loader::RepeatDownload(station, clock_).Run(run);
            station.Summarise(summary);
        }
        if (logFd >= 0) {
            ::close(logFd);
        }
        // The stop reason is only reported here; the status below is kExitFailed when any keypad
        // failed or the run stopped with a reason.
        if (!summary.stopReason.empty()) {
            Report(summary.stopReason);
        }
        return summary.failed == 0 && summary.stopReason.empty() ? kExitOk : kExitFailed;
    }

private:
    static constexpr int kWaitPollMs = 250;

    // Builds the paths to ask: the USB identity's port when it is present, every candidate for
    // auto, or the fixed path; an empty list asks nothing and so finds no answer.
    bool KeypadAnswers(const loader::PortSettings& settings) {
        const loader::PortTarget& target = settings.Port;
        const loader::PortInventory inventory;
        std::vector<std::string> candidates;
        if (target.kind == loader::PortTarget::Kind::kUsb && target.usb) {
            const loader::PortPick pick = loader::FindUsbPort(inventory, *target.usb);
            if (pick.Found()) {
                candidates.push_back(pick.path);
            }
        } else if (target.kind == loader::PortTarget::Kind::kAuto) {
            candidates = loader::CandidatePorts(inventory, settings);
        } else if (!target.path.empty()) {
            candidates.push_back(target.path);
        }
        return !loader::AskEveryPort(candidates, settings, *port_, clock_).empty();
    }

    // The numbers of --serial-from: only a user definition takes one, and the run must not
    // pass the last; says where the run starts.
    bool StartSerials(loader::SerialNumberAllocator& serials, std::optional<int> count) {
        // Goes by the held file's type: only .hex and .ckd are let through.
        const int type = commands_.State().Files.fileType;
        if (type != loader::kFileHex && type != loader::kFileCkd) {
            Report(
                "--serial-from writes the serial number into a user definition; give a .hex, a "
                ".ckd or the text form");
            return false;
        }
        std::string error;
        if (!serials.Load(error)) {
            Report(error);
            return false;
        }
        const int last = loader::SerialNumberAllocator::kLast;
        // Without --count one number must fit; with it every keypad of the count needs its own
        // number from Next on.
        if (!serials.Fits(count.value_or(1))) {
            Report(count
                       ? std::to_string(*count) + " keypads from serial number " +
                             std::to_string(serials.Next()) + " would pass " + std::to_string(last)
                       : "serial number " + std::to_string(serials.Next()) + " is past " +
                             std::to_string(last) + ": no keypad can get one");
            return false;
        }
        std::cerr << "\nSerial numbers from " << serials.Next()
                  << (serials.GoesOn() ? " (going on where the last run stopped)" : "")
                  << "; the next one is kept in " << serials.StatePath() << "\n";
        return true;
    }

    // Why the command failed: the commands' own reason, else the last thing the log said, so
    // that no failure ends without one.
    std::string Reason() const {
        // Trims trailing line ends and spaces, then takes the last line, e.g. "open\r\nsend 3\r\n"
        // gives "failed at: send 3"; an empty log gives "the command failed".
        if (!commands_.FailureReason().empty()) {
            return commands_.FailureReason();
        }
        std::string log = view_.Text();
        while (!log.empty() && (log.back() == '\n' || log.back() == '\r' || log.back() == ' ')) {
            log.pop_back();
        }
        const size_t start = log.find_last_of("\r\n");
        const std::string last = log.substr(start == std::string::npos ? 0 : start + 1);
        return last.empty() ? "the command failed" : "failed at: " + last;
    }

    // A reason without a kind exits as a plain failure.
    int Report(const std::string& error) const {
        return Report(error, loader::FailureKind::kFailed);
    }
    int Report(const std::string& error, loader::FailureKind kind) const {
        return ReportFailure(options_, "kavlo-cli", kind, error);
    }

    // The port this run used, as its log names it.
    std::string PortName() const {
        const loader::PortSettings& s = commands_.State().Settings;
        // The HID keypad has no port name of its own, so it is named "USB HID".
        return s.bBrontelK ? std::string("USB HID") : s.Port.Name();
    }

    // The port dialog's search; saves Kavlo.ini where the device answered.
    bool Search(std::string& message) {
        commands_.SetRunSettings({});  // a run's own settings are never saved
        commands_.LoadPortSettings();
        loader::DeviceSearchResult result;
        // A system_error ends the search with its text as the message; the newline closes the
        // "Searching" line first.
        try {
            result = commands_.SearchDevice([](int n) {
                std::cerr << "\rSearching " << loader::ComPortName(n) << "... " << std::flush;
            });
        } catch (const std::system_error& e) {
            std::cerr << "\n";
            message = e.what();
            return false;
        }
        const std::string& ini = commands_.Paths().iniPath;
        // Both finds are saved in the ini file; any other outcome takes the commands' failure
        // reason as its message.
        if (result.outcome == loader::DeviceSearchResult::kFoundSerial) {
            message =
                "Found Brontel on " + commands_.State().Settings.Port.Name() + "; saved in " + ini;
        } else if (result.outcome == loader::DeviceSearchResult::kFoundHid) {
            message = "Found Brontel-K on USB HID; saved in " + ini;
        } else {
            message = commands_.FailureReason();
        }
        std::cerr << "\r" << message << "\n";
        // Only a serial find keeps its COM number; Json reports found from this number and
        // hidFound_.
        comPort_ = result.outcome == loader::DeviceSearchResult::kFoundSerial ? result.comPort : 0;
        hidFound_ = result.outcome == loader::DeviceSearchResult::kFoundHid;
        return result.Found();
    }

    void PrintSummary() const {
        for (const loader::SummaryLine& line :
             loader::IdentitySummary(commands_.Panel(), commands_.State().Identity)) {
            // Each value starts at column 16 after the colon, e.g. a 4-character name is followed
            // by 12 spaces.
            std::cout << line.name << ": " << std::string(16 - line.name.size(), ' ') << line.value
                      << "\n";
        }
    }

    nlohmann::ordered_json Json(DeviceCommand command, std::optional<int> result,
                                const std::string& message) const {
        nlohmann::ordered_json json;
        // Search's JSON returns early, without the log or any dry-run field.
        if (command == DeviceCommand::kSearch) {
            json["found"] = comPort_ != 0 || hidFound_;
            json["comPort"] = comPort_;
            json["hid"] = hidFound_;
            json["message"] = message;
            return json;
        }
        if (command == DeviceCommand::kIdentify) {
            const loader::DeviceIdentity& id = commands_.State().Identity;
            json["found"] = commands_.State().DeviceConnection != 0;
            json["identity"] = IdentityJson(id);
        } else if (command == DeviceCommand::kDownload) {
            // The download's record, as the history and a --repeat log have it; a file that
            // was not even read still has one, saying why.
            loader::DownloadRecord record;
            if (commands_.LastRecord()) {
                record = *commands_.LastRecord();
            } else {
                record = commands_.RecordOfHeldFile();
                record.reason = commands_.FailureReason();
            }
            // The record line is parsed back so its fields become the object's own; the dry-run
            // fields and the log are added after it.
            json = nlohmann::ordered_json::parse(loader::DownloadRecordLine(record));
        } else if (result) {
            json["result"] = *result;
        }
        if (dryRun_) {
            json["dryRun"] = true;
            json["wouldStart"] = wouldStart_;
            // expectedMs is null when the dry run came back without an estimate.
            json["expectedMs"] = expectedMs_ ? nlohmann::ordered_json(*expectedMs_) : nullptr;
        }
        json["log"] = view_.Text();
        return json;
    }

    const CliOptions& options_;
    common::SystemClock clock_;
    // Declared before commands_, which keeps references to this port and to hid_.
    std::unique_ptr<loader::SerialPort> port_ = loader::NewSystemSerialPort();
    std::unique_ptr<loader::HidBackend> hid_ = loader::NewSystemHidBackend();
    TerminalView view_;
    TerminalPrompter prompter_;
    loader::LoaderCommands commands_;
    int comPort_ = 0;
    bool hidFound_ = false;
    std::optional<int64_t> expectedMs_, durationMs_;  // of the download's transfer
    std::optional<TextFormImage> textForm_;
    bool dryRun_ = false;
    bool wouldStart_ = false;
};

// Checks the options, builds the run, compiles a text form, then either runs --repeat, or waits,
// resolves the port and runs the verb once.
int RunDevice(const CliOptions& options, DeviceCommand command, const std::string& file,
              const RepeatCliOptions& repeat = {}) {
    loader::RunSettings run;
    // Every check throws UsageError, so all of them end in the one usage report below, before any
    // device is touched.
    try {
        run = RunSettingsOption(options);
        if (repeat.count && *repeat.count < 1) {
            throw UsageError{"--count takes a number of keypads, 1 or more"};
        }
        if (options.hid && options.port) {
            throw UsageError{"--hid and --port name two different ways to the device; give one"};
        }
        if (command == DeviceCommand::kSearch && run.port && run.port->NeedsSearch()) {
            throw UsageError{"search looks on every port itself; --port " + run.port->given +
                             " has no use there"};
        }
        if (repeat.serialFrom && (*repeat.serialFrom < 0 || *repeat.serialFrom > 9999)) {
            throw UsageError{"--serial-from takes a serial number from 0 to 9999"};
        }
        if (repeat.serialFrom && repeat.log.empty()) {
            throw UsageError{
                "--serial-from needs --log FILE: the next serial number is kept beside it, and "
                "each keypad's line says which one it got"};
        }
        if (repeat.waitSeconds && *repeat.waitSeconds < 0) {
            throw UsageError{"--wait takes a number of seconds, 0 (as long as it takes) or more"};
        }
        // search writes the file it names; everything else reads it.
        std::error_code error;
        // --ini must exist for every verb but search, which writes the file it names.
        if (!options.ini.empty() && command != DeviceCommand::kSearch &&
            !std::filesystem::exists(common::Utf8Path(options.ini), error)) {
            throw UsageError{"--ini " + options.ini + ": not found"};
        }
    } catch (const UsageError& e) {
        // The message names the option and what it takes; the whole usage would bury it.
        return ReportFailure(options, "kavlo-cli", loader::FailureKind::kUsage, e.message);
    }
    auto device = std::make_unique<DeviceRun>(options, run, repeat.force);
    if (command == DeviceCommand::kDownload) {
        // When no text form comes back, the file is opened by its name later.
        std::optional<TextFormImage> textForm = CompileTextForm(file);
        if (textForm) {
            for (const std::string& warning : textForm->warnings) {
                std::cerr << "kavlo-cli: warning: " << warning << "\n";
            }
            if (!textForm->Ok()) {
                std::cerr << "kavlo-cli download: " << textForm->error << "\n";
                if (options.json) {
                    PrintJson(JsonEnvelope(false, textForm->error, textForm->warnings));
                }
                // A text form that did not compile exits with kExitFailed, after its error and
                // warnings are shown.
                return kExitFailed;
            }
        }
        device->SetTextForm(std::move(textForm));
        device->SetDryRun(repeat.dryRun);
    }
    if (repeat.repeat) {
        // Each keypad may come back on another port: the station finds it for each one.
        return device->Repeat(file, repeat);
    }
    // The wait comes before the port is resolved, so a port that only appears with the keypad is
    // found after it answers.
    if (repeat.waitSeconds) {
        if (const int status = device->WaitForKeypad(*repeat.waitSeconds); status != kExitOk) {
            return status;
        }
    }
    if (command != DeviceCommand::kSearch) {
        if (const int status = device->ResolvePort(); status != kExitOk) {
            return status;
        }
    }
    return device->Run(command, file);
}

}  // namespace

void AddDeviceCommands(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // The three verbs without arguments share one shape; each lambda copies its command and keeps
    // options and exitCode by reference.
    auto add = [&](const char* name, const char* help, DeviceCommand command) {
        return commands.Add(name, help).Run([&options, &exitCode, command] {
            exitCode = RunDevice(options, command, "");
        });
    };
    add("identify", "Find the device on the configured port and show what it reports",
        DeviceCommand::kIdentify);
    add("erase-rom", "Return the device's ROM settings to the factory defaults (v4+)",
        DeviceCommand::kEraseRom);
    add("erase-user", "Erase the custom key definitions (v4+)", DeviceCommand::kEraseUser);

    // Shared pointers keep the parsed argument and options alive until the Run lambda reads them.
    auto file = std::make_shared<std::string>();
    auto repeat = std::make_shared<RepeatCliOptions>();
    Command download = commands.Add(
        "download", "Open FILE, identify the device and download the file, as kavlo FILE does");
    download.Argument("FILE", *file,
                      "A .hex .ckd .rom .upg or .scn file, or a definition in the text form "
                      "(compiled in memory as the editor's Save would export it; nothing "
                      "written)");
    download.Flag("--force", repeat->force,
                  "Send a .hex or .ckd image even when it is not a whole user definition "
                  "(cut short, or no image at all), which is otherwise refused");
    download.Flag("--repeat", repeat->repeat,
                  "Flash keypads one after another: wait for one, download, say \"done, "
                  "unplug\", wait until it is gone, go on; Ctrl+C ends after the current one");
    download.Option("--count", repeat->count, "With --repeat: stop after N keypads");
    download.Option("--log", repeat->log,
                    "With --repeat: append one JSON line per keypad to this file");
    download.Flag("--stop-on-failure", repeat->stopOnFailure,
                  "With --repeat: end the run at the first keypad that fails");
    download.Option("--serial-from", repeat->serialFrom,
                    "With --repeat and --log: give each keypad its own USB CDC serial number "
                    "(0 to 9999), from N on, never one twice; the next one is kept in "
                    "LOG.next-serial, so a run started again goes on. A keypad that got no byte "
                    "gives its number to the next; one that failed during its transfer keeps "
                    "it");
    download.Flag("--dry-run", repeat->dryRun,
                  "Make every check of the download (file, port, the keypad's identification "
                  "and state, questions) and say what would be sent and how long it would "
                  "take; send nothing of the file. Exit 0 when the download would start");
    download.FlagWithNumber("--wait", repeat->waitSeconds, 0,
                            "--wait or --wait=SECONDS: wait (at most SECONDS) for a keypad to "
                            "answer before the download");
    download.Run([&options, &exitCode, file, repeat] {
        // Options that only mean something with --repeat are refused without it, before any device
        // is touched.
        if (!repeat->repeat && (repeat->count || !repeat->log.empty() || repeat->stopOnFailure ||
                                repeat->serialFrom)) {
            exitCode = ReportFailure(
                options, "kavlo-cli", loader::FailureKind::kUsage,
                "--count, --log, --stop-on-failure and --serial-from go with --repeat");
            return;
        }
        // --repeat waits for each keypad itself, so --wait and --dry-run are refused with it as
        // usage errors.
        if (repeat->repeat && (repeat->dryRun || repeat->waitSeconds)) {
            exitCode = ReportFailure(options, "kavlo-cli", loader::FailureKind::kUsage,
                                     "--dry-run and --wait are for a single download (--repeat "
                                     "waits for each keypad itself)");
            return;
        }
        exitCode = RunDevice(options, DeviceCommand::kDownload, *file, *repeat);
    });

    add("search", "Look for the device on COM1 to COM16 and USB HID; save it",
        DeviceCommand::kSearch);
}

}  // namespace cli
