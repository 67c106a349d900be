// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/unit_station.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/identity_json.h"
#include "cli/json_output.h"
#include "cli/terminal_view.h"
#include "common/ctrl_c.h"
#include "loader/app/port_selection.h"
#include "loader/link/device_protocol.h"
#include "loader/link/port_inventory.h"
#include "loader/link/port_open_error.h"
#include "loader/link/serial_transport.h"

namespace cli {

namespace {

// What the interrupt handler may touch: flags and text prepared beforehand, since nothing
// can be formatted or allocated inside a handler.
volatile std::sig_atomic_t interrupts = 0;
// Set by Download from when its prepared texts are ready until the outcome is known, and cleared
// again by the destructor; OnCtrlC picks its first message from it and writes an interrupted line
// only while it is set.
volatile std::sig_atomic_t unitUnderWay = 0;

// Set copies at most this many bytes and adds no terminator, so size alone tells how much of text
// is valid; the handler writes exactly size bytes.
constexpr size_t kTextMax = 16384;
struct PreparedText {
    char text[kTextMax];
    size_t size = 0;
    void Set(const std::string& value) {
        size = std::min(value.size(), kTextMax);
        value.copy(text, size);
    }
};
// The interrupted unit's line is split where its duration goes.
PreparedText lineHead, lineTail, summaryText, summaryJson;
// Copies of the station's log descriptor and --json option, set by the constructor, because the
// handler cannot reach the station object; a later station overwrites them.
int lineLogFd = -1;
bool lineToStdout = false;
// Monotonic start of the current download, from which the handler works out the duration it
// writes.
timespec unitStart{};

// The line is built with this value as durationMs and then split around its decimal text, so the
// handler only has to write the real number between lineHead and lineTail.
constexpr int64_t kDurationMark = -987654321;  // stands for the duration while preparing

// Uses write() alone, so it may run in the handler; it gives up silently on an error or a
// zero-byte write, since nothing there could report it.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const auto n = write(fd, data, static_cast<unsigned>(size));
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Formats without library calls: digits are gathered lowest first and then reversed, e.g. 4075
// gives "5704", written as "4075". The do-while makes 0 print "0". Callers pass only values of 0
// or more.
void WriteNumber(int fd, int64_t value) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 23);
    char text[24];
    for (int i = 0; i < n; ++i) {
        text[i] = digits[n - 1 - i];
    }
    WriteAll(fd, text, static_cast<size_t>(n));
}

// The elapsed time is worked out as seconds times 1000 plus nanoseconds divided by 1000000. For a
// start at 10.900 s and now at 12.100 s, that is 2000 + (-800000000 / 1000000) = 1200 ms. A
// negative result is written as 0.
void WriteInterruptedLine(int fd) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t ms =
        (now.tv_sec - unitStart.tv_sec) * 1000 + (now.tv_nsec - unitStart.tv_nsec) / 1000000;
    WriteAll(fd, lineHead.text, lineHead.size);
    WriteNumber(fd, ms < 0 ? 0 : ms);
    WriteAll(fd, lineTail.text, lineTail.size);
}

// On the first press it only sets interrupts and returns true, so the run goes on and
// StopRequested reports the press; any later press writes the prepared texts and returns false.
bool OnCtrlC() {
    if (interrupts == 0) {
        interrupts = 1;
        static constexpr char kFirst[] = "\nstopping after this keypad; Ctrl+C again to stop now\n";
        static constexpr char kWaiting[] = "\nstopping\n";
        if (unitUnderWay != 0) {
            WriteAll(STDERR_FILENO, kFirst, sizeof kFirst - 1);
        } else {
            WriteAll(STDERR_FILENO, kWaiting, sizeof kWaiting - 1);
        }
        return true;
    }
    // Asked twice: record what was cut off, then stop now, releasing the port as any
    // interrupt does.
    if (unitUnderWay != 0) {
        // The interrupted line goes to the same places WriteLine uses, the --log file first and
        // then stdout with --json.
        if (lineLogFd >= 0) {
            WriteInterruptedLine(lineLogFd);
        }
        if (lineToStdout) {
            WriteInterruptedLine(STDOUT_FILENO);
        }
    }
    // Before the first Download, summaryText and summaryJson are empty, so a second press then
    // writes nothing here.
    WriteAll(STDERR_FILENO, summaryText.text, summaryText.size);
    if (lineToStdout) {
        WriteAll(STDOUT_FILENO, summaryJson.text, summaryJson.size);
    }
    return false;  // the program's own handler releases the port and ends it
}

// Writes one compact line with non-ASCII kept as is; invalid UTF-8, say in a keypad's identity
// text, is replaced instead of making dump throw.
std::string Dump(const nlohmann::ordered_json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ok needs no failure and no interruption. Failures win the error text: with failed 2 and Units()
// 5 it reads "2 of 5 keypads failed" even when interrupted is also set.
nlohmann::ordered_json SummaryJson(const loader::RepeatSummary& summary) {
    const bool ok = summary.failed == 0 && summary.interrupted == 0;
    std::string error;
    if (summary.failed > 0) {
        error = std::to_string(summary.failed) + " of " + std::to_string(summary.Units()) +
                " keypads failed";
    } else if (summary.interrupted > 0) {
        error = "interrupted during a download";
    }
    return JsonEnvelope(ok, error, {},
                        {{"passed", summary.passed},
                         {"failed", summary.failed},
                         {"interrupted", summary.interrupted},
                         {"stopped", summary.stopped}});
}

}  // namespace

CliUnitStation::CliUnitStation(loader::LoaderCommands& commands, loader::SerialPort& port,
                               common::Clock& clock, TerminalView& view, const CliOptions& options,
                               loader::PortTarget target, StationRun run, int logFd,
                               loader::PortInventory inventory)
    : commands_(commands),
      port_(port),
      clock_(clock),
      view_(view),
      options_(options),
      inventory_(std::move(inventory)),
      target_(std::move(target)),
      resolved_(target_),
      run_(std::move(run)),
      logFd_(logFd) {
    // The handler globals are filled here, before CatchInterrupt can install OnCtrlC.
    lineLogFd = logFd_;
    lineToStdout = options_.json;
}

CliUnitStation::~CliUnitStation() {
    StopWatching();
    // Cleared so that a Ctrl+C after the station is gone writes no interrupted line for it.
    unitUnderWay = 0;
}

void CliUnitStation::CatchInterrupt() {
    common::CatchCtrlC(OnCtrlC);
}

// resolved_ is reset on each call so the previous keypad's path does not linger. For auto, the
// first port that opens gives true without choosing a path; Identify picks the port later. A COM
// port or path is probed as given.
bool CliUnitStation::Present() {
    resolved_ = target_;
    switch (target_.kind) {
        case loader::PortTarget::Kind::kUsb: {
            const loader::PortPick pick = loader::FindUsbPort(inventory_, *target_.usb);
            resolved_.path = pick.path;
            return pick.Found() && port_.Probe(resolved_.path);
        }
        case loader::PortTarget::Kind::kAuto:
            // Any port that opens may be the keypad; Identify asks them all.
            for (const std::string& candidate :
                 loader::CandidatePorts(inventory_, commands_.State().Settings)) {
                if (port_.Probe(candidate)) {
                    return true;
                }
            }
            return false;
        case loader::PortTarget::Kind::kComPort:
        case loader::PortTarget::Kind::kPath:
            break;
    }
    return port_.Probe(resolved_.path);
}

bool CliUnitStation::Identify(loader::UnitRecord& unit) {
    const loader::PortSettings& settings = commands_.State().Settings;
    // For auto, the first candidate that answers becomes resolved_.path, which the record and
    // Download then use.
    if (target_.kind == loader::PortTarget::Kind::kAuto) {
        const loader::PortPick pick = loader::FindAnsweringPort(
            loader::CandidatePorts(inventory_, settings), settings, port_, clock_);
        if (!pick.Found()) {
            return false;
        }
        resolved_.path = pick.path;
    }
    // Asked quietly: the wait for the next keypad asks again and again.
    loader::PortSettings probe = settings;
    // A copy of the settings points at the resolved port, so the loader's stored settings are not
    // changed by the probe.
    probe.Port = resolved_;
    loader::DeviceIdentity identity;
    {
        // The block ends the transport before the port is checked and closed.
        loader::SerialTransport transport(port_, clock_, probe);
        loader::IdentifySerialDevice(transport, false, identity);
    }
    if (port_.IsOpen()) {
        port_.Close();
    }
    // An identity whose ConnectionLetter stays 0 means nothing answered, which counts as no
    // keypad.
    if (identity.ConnectionLetter == 0) {
        return false;
    }
    unit.port = resolved_.path;
    unit.identity = identity;
    // cdcSerial and restartsOffBus are set only when the inventory knows this path; otherwise they
    // keep whatever unit already held.
    if (const auto device = inventory_.FindSerialDevice(resolved_.path)) {
        if (device->usb) {
            unit.cdcSerial = device->usb->serial;
        }
        // The keypad's own USB port (not an adapter's) goes while the keypad restarts.
        unit.restartsOffBus = device->driver == "cdc_acm";
    }
    return true;
}

loader::UnitStation::Outcome CliUnitStation::Download(const loader::UnitRecord& unit) {
    // Prepared for a second Ctrl+C during the download.
    loader::UnitRecord cut = unit;
    // Everything the handler needs is built before the start time and unitUnderWay are set, so a
    // second Ctrl+C at any moment finds finished texts.
    cut.durationMs = kDurationMark;
    std::string line = JsonLine(cut);
    const std::string mark = std::to_string(kDurationMark);
    // Parsed and dumped again, so the interrupted line keeps the same fields in the same order
    // (ordered_json) and changes only result and verdict.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(line);
    parsed["result"] = "interrupted";
    parsed["verdict"] = "FAIL: interrupted";
    line = Dump(parsed) + "\n";
    const size_t at = line.find(mark);
    lineHead.Set(line.substr(0, at));
    lineTail.Set(at == std::string::npos ? "" : line.substr(at + mark.size()));
    // The summary as it would read if cut now: the passes and failures Record has counted, plus
    // this unit as interrupted.
    loader::RepeatSummary ifCut = soFar_;
    ifCut.interrupted = 1;
    ifCut.stopped = true;
    summaryText.Set("\n" + loader::SummaryText(ifCut) + "\n");
    summaryJson.Set(Dump(SummaryJson(ifCut)) + "\n");
    clock_gettime(CLOCK_MONOTONIC, &unitStart);
    unitUnderWay = 1;

    Outcome outcome;
    commands_.SetRunPort(resolved_);  // the loader's own commands use the keypad found
    commands_.SetCdcSerial(unit.serial);
    // Download runs only when the loader's own Identify succeeds; otherwise result stays empty and
    // the reason comes from FailureReason.
    if (commands_.Identify()) {
        const loader::DownloadOutcome download = commands_.Download();
        outcome.result = download.result;
        outcome.expectedMs = download.expectedMs;
        outcome.durationMs = download.durationMs;
    }
    if (!outcome.result) {
        outcome.reason = commands_.FailureReason();
    }
    // Cleared before Finish, so a Ctrl+C from here on writes no interrupted line for a keypad that
    // has already ended.
    unitUnderWay = 0;
    view_.Finish();
    return outcome;
}

void CliUnitStation::StopWatching() {
    watch_.Stop();
}

void CliUnitStation::WatchPort(const loader::UnitRecord& unit) {
    watch_.Start(unit.port);
}

bool CliUnitStation::PortGone() {
    return watch_.Gone();
}

void CliUnitStation::Say(const std::string& text, bool bell) {
    // The bell is sent only when stderr is interactive, so redirected output gets no BEL bytes.
    std::cerr << (bell && TerminalView::Interactive() ? "\a" : "") << text << "\n" << std::flush;
}

// Empty optionals become JSON null, and the result is written as its ErrorNumber.
std::string CliUnitStation::JsonLine(const loader::UnitRecord& unit) const {
    nlohmann::ordered_json json;
    json["time"] = unit.time;
    json["unit"] = unit.unit;
    json["file"] = run_.file;
    json["fileSha256"] = run_.fileSha256;
    json["imageSha256"] = run_.imageSha256;
    json["portGiven"] = run_.portGiven;
    json["port"] = unit.port;
    json["identity"] = IdentityJson(unit.identity);
    json["cdcSerial"] = unit.cdcSerial;
    json["serial"] = unit.serial ? nlohmann::ordered_json(*unit.serial) : nullptr;
    json["result"] =
        unit.result ? nlohmann::ordered_json(loader::ErrorNumber(*unit.result)) : nullptr;
    json["passed"] = unit.Passed();
    json["verdict"] = loader::VerdictText(unit);
    json["durationMs"] = unit.durationMs;
    json["totalMs"] = unit.totalMs;
    json["expectedMs"] = unit.expectedMs ? nlohmann::ordered_json(*unit.expectedMs) : nullptr;
    return Dump(json);
}

void CliUnitStation::WriteLine(const std::string& line) const {
    const std::string withEnd = line + "\n";
    // The log file is written through WriteAll, as the handler's interrupted line is, and each
    // target gets the line ending in LF.
    if (logFd_ >= 0) {
        WriteAll(logFd_, withEnd.data(), withEnd.size());
    }
    if (options_.json) {
        std::cout << withEnd << std::flush;
    }
}

void CliUnitStation::Record(const loader::UnitRecord& unit) {
    WriteLine(JsonLine(unit));
    // These counts feed the summary that the next Download prepares for a second Ctrl+C.
    ++(unit.Passed() ? soFar_.passed : soFar_.failed);
}

void CliUnitStation::Summarise(const loader::RepeatSummary& summary) {
    std::cerr << loader::SummaryText(summary) << "\n" << std::flush;
    if (options_.json) {
        std::cout << Dump(SummaryJson(summary)) << "\n" << std::flush;
    }
}

bool CliUnitStation::StopRequested() {
    // Stays true once set, because the handler never resets interrupts.
    return interrupts != 0;
}

std::string CliUnitStation::WallTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{}, utc{};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // The offset from UTC worked out here: some C libraries (Windows') write the zone's name
    // for %z.
    int days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) {
        days = local.tm_year > utc.tm_year ? 1 : -1;
    }
    const int minutes = (days * 24 + local.tm_hour - utc.tm_hour) * 60 + local.tm_min - utc.tm_min;
    char text[40];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // The sign is written apart from the absolute value: -330 minutes gives "-0530".
    const int shown = minutes < 0 ? -minutes : minutes;
    std::snprintf(text + n, sizeof text - n, "%c%02d%02d", minutes < 0 ? '-' : '+', shown / 60,
                  shown % 60);
    return text;
}

}  // namespace cli
