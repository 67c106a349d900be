// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"
#include "loader/app/serial_number_allocator.h"
#include "loader/link/device_result.h"
#include "loader/link/device_identity.h"

namespace loader {

// One keypad as the run saw it.
struct UnitRecord {
    int unit = 0;      // 1, 2, ... in the order they were plugged in
    std::string time;  // when its download started (the station's wall clock)
    std::string port;  // the device path, or the HID node
    DeviceIdentity identity;
    std::string cdcSerial;  // the USB serial number of the port's device, if any
    // The CDC serial number written into this keypad's image (download --serial-from).
    std::optional<int> serial;
    // nothing: the download was not attempted (refused, cancelled)
    std::optional<DeviceResult> result;
    int64_t durationMs = 0;  // of the transfer: first byte sent to last reply
    int64_t totalMs = 0;     // of the whole download command, identification included
    std::optional<int64_t> expectedMs;
    // Why it was not downloaded, when the command said (refused, cancelled, no answer).
    std::string reason;
    // The keypad is a USB device of its own (a CDC port, not an adapter that stays): its
    // restart after the download takes its port away for a moment.
    bool restartsOffBus = false;
    bool Passed() const { return result && ErrorNumber(*result) == 0; }
};

// "PASS" or "FAIL: " and the reason in words, for a unit whose download has ended.
std::string VerdictText(const UnitRecord& unit);

// What the run needs from the workbench. The CLI implements it on the real port with the
// loader's commands; tests on the simulated device and the virtual clock.
class UnitStation {
public:
    // What a download did.
    struct Outcome {
        std::optional<DeviceResult> result;
        std::optional<int64_t> expectedMs;
        std::string reason;                 // why nothing was sent, when nothing was
        std::optional<int64_t> durationMs;  // of the transfer, when one ran
    };

    virtual ~UnitStation() = default;
    // The keypad's port (or its HID node) is there and opens. Cheap; asked often.
    virtual bool Present() = 0;
    // Identifies the keypad; true when it answered. Fills what describes the unit.
    virtual bool Identify(UnitRecord& unit) = 0;
    // Downloads to the unit found, with unit.serial (when set) as the image's CDC serial
    // number. Before it starts, the station knows the unit, so that an interrupt that ends
    // the run at once can still record it.
    virtual Outcome Download(const UnitRecord& unit) = 0;
    // Starts watching the port the unit was flashed on, without a byte sent to it; what goes
    // (a hang-up, the node vanishing or replaced, the USB device's removal) is kept until the
    // next watch, so that a replug of any length is seen.
    virtual void WatchPort(const UnitRecord& unit) = 0;
    // The watched port went since WatchPort.
    virtual bool PortGone() = 0;
    // A line for the person at the bench; bell: ring the terminal's bell first.
    virtual void Say(const std::string& text, bool bell) = 0;
    virtual void Record(const UnitRecord& unit) = 0;
    // Asked between steps: Ctrl+C ends the run after the current unit.
    virtual bool StopRequested() = 0;
    virtual std::string WallTime() = 0;
};

struct RepeatOptions {
    int count = 0;  // units to flash; 0: until stopped
    bool stopOnFailure = false;
    // Gives each keypad its own CDC serial number, when set.
    SerialNumberAllocator* serials = nullptr;
};

struct RepeatSummary {
    int passed = 0;
    int failed = 0;
    int interrupted = 0;     // a unit cut off by a second interrupt
    bool stopped = false;    // ended by a stop request
    std::string stopReason;  // why the run ended before its count, when not asked to
    int Units() const { return passed + failed + interrupted; }
};

// Flashes keypads one after another: waits for one (its port appears and it identifies),
// downloads, records the unit with PASS or FAIL, says "done, unplug", waits until it is gone,
// and goes on. A failure is recorded and the run goes on unless stopOnFailure.
//
// A keypad is gone as soon as its port goes (hang-up, node vanished or replaced), however
// short the gap before the next one. Two cases need more:
// - a keypad that is its own USB device drops off the bus when it restarts after its
//   download; a port that goes within kRestartMs of the end and comes back with the same
//   identity is that restart, not the next keypad;
// - behind an adapter that stays, only the keypad's silence (for kGoneForMs) or a changed
//   identity tells.
class RepeatDownload {
public:
    // How often presence is looked at while waiting.
    static constexpr int kPollMs = 250;
    // Behind an adapter that stays, a keypad counts as unplugged once it has been silent this
    // long: it does not answer for a moment while it restarts.
    static constexpr int kGoneForMs = 1500;
    // A port that stays is asked whether its keypad is still the same after this pause; also
    // the pause before asking a port again whose keypad did not answer.
    static constexpr int kSilentRetryMs = 1000;
    // After a download, a USB keypad's port that goes within this time is taken for its
    // restart when the same keypad comes back within kRestartBackMs.
    static constexpr int kRestartMs = 3000;
    static constexpr int kRestartBackMs = 4000;

    RepeatDownload(UnitStation& station, common::Clock& clock) : station_(station), clock_(clock) {}

    RepeatSummary Run(const RepeatOptions& options);

private:
    // Waits for a keypad that answers; false when stopped first.
    bool AwaitUnit(UnitRecord& unit);
    // Waits until the keypad is gone; false when stopped first. doneMs: when its download
    // ended.
    bool AwaitUnplug(const UnitRecord& unit, int64_t doneMs);
    // The keypad's port went right after its download: true when the same keypad came back
    // (its restart), watched again; false when another one or none came.
    bool CameBackAfterRestart(const UnitRecord& unit);
    // Sleeps ms in short steps; false as soon as a stop is requested.
    bool Wait(int ms);

    UnitStation& station_;
    common::Clock& clock_;
};

// The same keypad as far as the port and the identification tell.
bool SameKeypad(const UnitRecord& a, const UnitRecord& b);

// "3 keypads: 2 passed, 1 failed.": the summary line at the end of a run.
std::string SummaryText(const RepeatSummary& summary);

}  // namespace loader
