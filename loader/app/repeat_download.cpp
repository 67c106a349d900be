// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/repeat_download.h"

#include <algorithm>

namespace loader {

namespace {

std::string UnitName(int unit) {
    return "Keypad " + std::to_string(unit);
}

}  // namespace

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

bool RepeatDownload::AwaitUnplug() {
    int64_t goneSince = -1;
    for (;;) {
        if (station_.StopRequested()) {
            return false;
        }
        bool here = station_.Present();
        if (here) {
            // An adapter stays when the keypad behind it goes: only an answer tells.
            UnitRecord ignored;
            here = station_.Identify(ignored);
        }
        const int64_t now = clock_.NowMs();
        if (here) {
            goneSince = -1;
        } else if (goneSince < 0) {
            goneSince = now;
        } else if (now - goneSince >= kGoneForMs) {
            return true;
        }
        if (!Wait(kPollMs)) {
            return false;
        }
    }
}

RepeatSummary RepeatDownload::Run(const RepeatOptions& options) {
    RepeatSummary summary;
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

        unit.time = station_.WallTime();
        const int64_t start = clock_.NowMs();
        const UnitStation::Outcome outcome = station_.Download();
        unit.totalMs = clock_.NowMs() - start;
        unit.durationMs = outcome.durationMs.value_or(0);
        unit.result = outcome.result;
        unit.expectedMs = outcome.expectedMs;
        station_.Record(unit);

        if (unit.Passed()) {
            ++summary.passed;
            station_.Say(UnitName(n) + ": done, unplug", true);
        } else {
            ++summary.failed;
            const std::string why =
                unit.result ? ErrorNumberText(*unit.result) : std::string("not downloaded");
            station_.Say(UnitName(n) + ": FAILED (" + why + "), unplug", true);
            if (options.stopOnFailure) {
                break;
            }
        }
        if (options.count > 0 && n == options.count) {
            break;
        }
        if (station_.StopRequested() || !AwaitUnplug()) {
            summary.stopped = true;
            break;
        }
    }
    return summary;
}

std::string SummaryText(const RepeatSummary& summary) {
    const int units = summary.Units();
    return std::to_string(units) + (units == 1 ? " keypad: " : " keypads: ") +
           std::to_string(summary.passed) + " passed, " + std::to_string(summary.failed) +
           " failed.";
}

}  // namespace loader
