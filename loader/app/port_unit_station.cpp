// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/port_unit_station.h"

#include <cerrno>
#include <ctime>

#include "loader/app/port_selection.h"
#include "loader/link/port_inventory.h"

namespace loader {

// Only references are kept to the commands, the port and the clock, so they must outlive the
// station; the target and the callbacks are moved in and held by value.
PortUnitStation::PortUnitStation(LoaderCommands& commands, SerialPort& port,
                                 std::optional<PortTarget> target, common::Clock& clock,
                                 Callbacks callbacks)
    : commands_(commands),
      port_(port),
      target_(std::move(target)),
      clock_(clock),
      callbacks_(std::move(callbacks)) {}

// A named target wins; without one the heading shows the port in the form the loaded settings give
// it.
std::string PortUnitStation::PortGiven() const {
    if (target_) {
        return target_->given;
    }
    return commands_.State().Settings.Port.given;
}

// Every call resets the run settings and loads the port settings again before reading them, so
// each poll sees the settings as loaded at that moment; with no target, the configured path alone
// is the candidate.
std::vector<std::string> PortUnitStation::Candidates() {
    commands_.SetRunSettings({});
    commands_.LoadPortSettings();
    const PortSettings& settings = commands_.State().Settings;
    if (!target_) {
        return {settings.Port.path};
    }
    // A copy: resolving a COM name writes into it, and target_ must keep the form the user gave
    // for the next poll and for Download.
    PortTarget target = *target_;
    switch (target.kind) {
        case PortTarget::Kind::kComPort:
            ResolveComPort(target, settings.PortPaths);
            return {target.path};
        case PortTarget::Kind::kPath:
            return {target.path};
        case PortTarget::Kind::kUsb: {
            // FindUsbPort fails when no device or several match; the empty list then makes Present
            // false and leaves Identify with nothing to ask.
            const PortPick pick = FindUsbPort(PortInventory(), *target.usb);
            return pick.Found() ? std::vector<std::string>{pick.path} : std::vector<std::string>{};
        }
        case PortTarget::Kind::kAuto:
            break;
    }
    // Auto: every serial device of the system plus the Port Paths of the settings, each once.
    return CandidatePorts(PortInventory(), settings);
}

bool PortUnitStation::Present() {
    for (const std::string& path : Candidates()) {
        // An empty path (no configured port) is skipped rather than probed; the first candidate
        // that opens is enough.
        if (!path.empty() && port_.Probe(path)) {
            return true;
        }
    }
    return false;
}

bool PortUnitStation::Identify(UnitRecord& unit) {
    std::vector<std::string> candidates = Candidates();
    const std::vector<AnsweringKeypad> answered =
        AskEveryPort(candidates, commands_.State().Settings, port_, clock_);
    if (answered.size() != 1) {
        return false;  // none yet, or several: auto cannot tell which one is meant
    }
    // path_ keeps where the keypad was last found; the unit's port is that same path.
    path_ = answered.front().path;
    unit.port = path_;
    unit.identity = answered.front().identity;
    if (const auto device = PortInventory().FindSerialDevice(path_)) {
        if (device->usb) {
            unit.cdcSerial = device->usb->serial;
        }
        // A cdc_acm device is the keypad's own USB port, which goes away when it restarts;
        // RepeatDownload then waits for it to come back instead of counting it unplugged.
        unit.restartsOffBus = device->driver == "cdc_acm";
    }
    return true;
}

UnitStation::Outcome PortUnitStation::Download(const UnitRecord& unit) {
    // The history names the port as the user gave it, with where it led.
    PortTarget port = target_ ? *target_ : commands_.State().Settings.Port;
    // The path Identify found replaces the target's path, while the form the user gave stays for
    // the history.
    port.path = unit.port;
    commands_.SetRunPort(port);
    commands_.SetCdcSerial(unit.serial);
    Outcome outcome;
    // When identification fails no download runs, result stays empty and the reason below comes
    // from the commands.
    if (commands_.Identify()) {
        const DownloadOutcome download = commands_.Download();
        outcome.result = download.result;
        outcome.expectedMs = download.expectedMs;
        outcome.durationMs = download.durationMs;
    }
    // A reason is taken only when nothing ran or the error number is not zero, so a pass carries
    // none.
    if (!outcome.result || ErrorNumber(*outcome.result) != 0) {
        outcome.reason = commands_.FailureReason();
    }
    // Cleared after every unit so that the next unit's download does not inherit this serial
    // number or these run settings.
    commands_.SetCdcSerial(std::nullopt);
    commands_.SetRunSettings({});
    return outcome;
}

void PortUnitStation::WatchPort(const UnitRecord& unit) {
    watched_ = unit.port;
    gone_ = false;
}

bool PortUnitStation::PortGone() {
    // Probed only while the port is not held open here; once gone, gone_ stays true until the next
    // WatchPort, so even a quick replug is still seen.
    if (!gone_ && !port_.IsOpen()) {
        // EBUSY means the node is there but held by another user, so it does not count as gone.
        gone_ = !port_.Probe(watched_) && port_.LastOpenError() != EBUSY;
    }
    return gone_;
}

void PortUnitStation::Say(const std::string& text, bool bell) {
    if (callbacks_.say) {
        callbacks_.say(text, bell);
    }
}

void PortUnitStation::Record(const UnitRecord& unit) {
    if (callbacks_.record) {
        callbacks_.record(unit);
    }
}

// An unset stopRequested callback means a stop is never requested.
bool PortUnitStation::StopRequested() {
    return callbacks_.stopRequested && callbacks_.stopRequested();
}

std::string PortUnitStation::WallTime() {
    // The callback, when set, supplies the text; otherwise the local time is formatted as
    // year-month-day, T, hours:minutes:seconds and the UTC offset.
    if (callbacks_.wallTime) {
        return callbacks_.wallTime();
    }
    const std::time_t now = std::time(nullptr);
    // 40 bytes hold the 24 characters this format produces, with room to spare.
    char text[40];
    // One thread: the shared result of localtime is read at once.
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", std::localtime(&now));
    return text;
}

}  // namespace loader
