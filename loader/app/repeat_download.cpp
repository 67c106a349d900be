// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/repeat_download.h"

#include <algorithm>
#include <cctype>

namespace loader {

namespace {

// Units are numbered from 1 in the order they are plugged in: 3 gives "Keypad 3".
std::string UnitName(int unit) {
    return "Keypad " + std::to_string(unit);
}

// What went wrong in a transfer, in words, with the number the log shows.
std::string TransferReason(const DeviceResult& result) {
    // A port that did not open is named as such even when a reason is given; otherwise the
    // device's own reason, or a general one when it gave none.
    const std::string words = result.PortNotAvailable() ? "the port did not open"
                              : result.reason.empty()   ? "the transfer failed"
                                                        : result.reason;
    // For example, a port that did not open with error number N reads "the port did not open
    // (Error # : N)".
    return words + " (Error # : " + std::to_string(ErrorNumber(result)) + ")";
}

}  // namespace

std::string VerdictText(const UnitRecord& unit) {
    if (unit.Passed()) {
        return "PASS";
    }
    // A result with a non-zero error number is a failed transfer; no result at all means the
    // download never ran, and the command's reason, when there is one, goes in brackets: "FAIL:
    // not downloaded (no answer)".
    if (unit.result) {
        return "FAIL: " + TransferReason(*unit.result);
    }
    return "FAIL: not downloaded" + (unit.reason.empty() ? "" : " (" + unit.reason + ")");
}

// Every field must match, the port included, so the same keypad moved to another port counts as
// another one.
bool SameKeypad(const UnitRecord& a, const UnitRecord& b) {
    const DeviceIdentity& x = a.identity;
    const DeviceIdentity& y = b.identity;
    return a.port == b.port && x.ConnectionLetter == y.ConnectionLetter &&
           x.VersionText == y.VersionText && x.InfoText == y.InfoText &&
           x.SuffixText == y.SuffixText && x.FirmwareVersion == y.FirmwareVersion &&
           x.HardwareWord == y.HardwareWord && a.cdcSerial == b.cdcSerial;
}

// The stop is checked before each slice and once after the last, so a request is seen within one
// step; for 120 ms the sleeps are 50, 50 and 20, for 0 ms there is only the final check.
bool RepeatDownload::Wait(int ms) {
    constexpr int kStep = 50;
    for (int waited = 0; waited < ms; waited += kStep) {
        if (station_.StopRequested()) {
            return false;
        }
        clock_.Sleep(std::min(kStep, ms - waited));
    }
    return !station_.StopRequested();
}

// Loops until stopped: a missing port is polled every kPollMs, a port that is there but silent is
// asked again after kSilentRetryMs; Identify fills the unit on success.
bool RepeatDownload::AwaitUnit(UnitRecord& unit) {
    for (;;) {
        if (station_.StopRequested()) {
            return false;
        }
        if (!station_.Present()) {
            if (!Wait(kPollMs)) {
                return false;
            }
            continue;
        }
        if (station_.Identify(unit)) {
            return true;
        }
        // The port is there, the keypad does not answer (yet): still starting, or an adapter
        // with nothing behind it.
        if (!Wait(kSilentRetryMs)) {
            return false;
        }
    }
}

bool RepeatDownload::CameBackAfterRestart(const UnitRecord& unit) {
    // The deadline is fixed once: the same keypad must answer again within kRestartBackMs (4 s),
    // however long the polls take.
    const int64_t until = clock_.NowMs() + kRestartBackMs;
    while (clock_.NowMs() < until) {
        if (!Wait(kPollMs)) {
            return false;
        }
        UnitRecord back;
        // A port still gone or a keypad still silent is simply polled again until the deadline.
        if (!station_.Present() || !station_.Identify(back)) {
            continue;
        }
        // Its letter turns lower case once its user area is programmed, and its USB serial
        // number may be the one just downloaded: neither tells keypads apart here.
        back.identity.ConnectionLetter = unit.identity.ConnectionLetter;
        back.cdcSerial = unit.cdcSerial;
        // Another keypad on the port means the first was unplugged and the next plugged in
        // already, so the caller counts the first as gone.
        if (!SameKeypad(unit, back)) {
            return false;
        }
        // Watching again re-arms PortGone, whose gone_ would otherwise keep reporting the restart.
        station_.WatchPort(back);
        return true;
    }
    return false;
}

bool RepeatDownload::AwaitUnplug(const UnitRecord& unit, int64_t doneMs) {
    std::optional<UnitRecord> baseline;  // the keypad as it answers after its download
    // -1: the keypad answered at the last ask, or has not been asked yet.
    int64_t silentSince = -1;
    int64_t nextAsk = clock_.NowMs() + kSilentRetryMs;
    for (;;) {
        if (station_.StopRequested()) {
            return false;
        }
        if (station_.PortGone()) {
            // A port that goes within kRestartMs of the download's end, for a keypad that drops
            // off the bus, may be its restart; any other loss is the unplug.
            const bool restart = unit.restartsOffBus && clock_.NowMs() - doneMs < kRestartMs;
            if (!restart || !CameBackAfterRestart(unit)) {
                return !station_.StopRequested();
            }
            // Back after its restart and watched again: the loop goes on waiting for the real
            // unplug.
            continue;
        }
        const int64_t now = clock_.NowMs();
        if (now >= nextAsk) {
            // An adapter stays when the keypad behind it goes: only its answer tells.
            nextAsk = now + kSilentRetryMs;
            UnitRecord asked;
            if (station_.Present() && station_.Identify(asked)) {
                silentSince = -1;
                // The first answer after the download is the baseline, so a letter changed by the
                // download itself is not taken for a new keypad.
                if (!baseline) {
                    baseline = asked;
                } else if (!SameKeypad(*baseline, asked)) {
                    return true;
                }
            } else if (station_.PortGone()) {
                // The port went while asking: the next pass handles it through the restart check
                // above.
                continue;
            } else if (silentSince < 0) {
                silentSince = now;
            } else if (now - silentSince >= kGoneForMs) {
                return true;
            }
        }
        if (!Wait(kPollMs)) {
            return false;
        }
    }
}

RepeatSummary RepeatDownload::Run(const RepeatOptions& options) {
    RepeatSummary summary;
    // A count of 0 or less flashes until stopped; n counts units from 1.
    for (int n = 1; options.count <= 0 || n <= options.count; ++n) {
        station_.Say(UnitName(n) + ": waiting for it to be plugged in", false);
        UnitRecord unit;
        unit.unit = n;
        if (!AwaitUnit(unit)) {
            summary.stopped = true;
            break;
        }
        std::string found = UnitName(n) + ": found on " + unit.port;
        if (!unit.identity.VersionText.empty()) {
            found += " (" + unit.identity.VersionText + ")";
        }
        station_.Say(found, false);

        if (options.serials) {
            std::string error;
            // The number is reserved and saved before any byte is sent, so no two keypads get it;
            // a failure to reserve ends the run.
            unit.serial = options.serials->Reserve(error);
            if (!unit.serial) {
                // Nothing is sent without a number of its own.
                summary.stopReason = error;
                station_.Say(UnitName(n) + ": not downloaded: " + error, true);
                break;
            }
        }
        unit.time = station_.WallTime();
        const int64_t start = clock_.NowMs();
        const UnitStation::Outcome outcome = station_.Download(unit);
        const int64_t doneMs = clock_.NowMs();
        // Given back only when no transfer ran or the port never opened: once a transfer started,
        // the number may be in the keypad and stays used.
        if (unit.serial && (!outcome.result || outcome.result->PortNotAvailable())) {
            options.serials->GiveBack(*unit.serial);  // no byte carried it
            unit.serial.reset();
        }
        // Watched from the moment its port is free again: an unplug right after the download
        // must not slip by while the unit is recorded.
        station_.WatchPort(unit);
        // totalMs spans the whole Download call, identification included; durationMs is the
        // transfer alone, 0 when none ran.
        unit.totalMs = doneMs - start;
        unit.durationMs = outcome.durationMs.value_or(0);
        unit.result = outcome.result;
        unit.expectedMs = outcome.expectedMs;
        unit.reason = outcome.reason;
        station_.Record(unit);

        const std::string verdict = UnitName(n) + ": " + VerdictText(unit);
        if (unit.Passed()) {
            ++summary.passed;
            station_.Say(verdict, false);
            station_.Say(UnitName(n) + ": done, unplug", true);
        } else {
            ++summary.failed;
            station_.Say(verdict, false);
            station_.Say(UnitName(n) + ": unplug", true);
            // With stopOnFailure the run ends without waiting for the unplug; stopped stays false,
            // as no stop was asked.
            if (options.stopOnFailure) {
                break;
            }
        }
        // After the last counted unit the run ends at once, without waiting for it to be
        // unplugged.
        if (options.count > 0 && n == options.count) {
            break;
        }
        // A stop asked during the download or the unplug wait ends the run after this unit, which
        // is already recorded.
        if (station_.StopRequested() || !AwaitUnplug(unit, doneMs)) {
            summary.stopped = true;
            break;
        }
    }
    return summary;
}

std::string SummaryText(const RepeatSummary& summary) {
    // Interrupted units count in the total: 2 passed and 1 failed give "3 keypads: 2 passed, 1
    // failed."; exactly one unit takes the singular.
    const int units = summary.Units();
    std::string text = std::to_string(units) + (units == 1 ? " keypad: " : " keypads: ") +
                       std::to_string(summary.passed) + " passed, " +
                       std::to_string(summary.failed) + " failed";
    if (summary.interrupted > 0) {
        text += ", " + std::to_string(summary.interrupted) + " interrupted";
    }
    return text + ".";
}

}  // namespace loader
