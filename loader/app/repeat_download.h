// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"
#include "loader/app/transfer_result.h"
#include "loader/link/device_identity.h"

namespace loader {

// One keypad as the run saw it.
struct UnitRecord {
    int unit = 0;      // 1, 2, ... in the order they were plugged in
    std::string time;  // when its download started (the station's wall clock)
    std::string port;  // the device path, or the HID node
    DeviceIdentity identity;
    std::string cdcSerial;  // the USB serial number of the port's device, if any
    // nothing: the download was not attempted (refused, cancelled)
    std::optional<TransferResult> result;
    int64_t durationMs = 0;  // of the transfer: first byte sent to last reply
    int64_t totalMs = 0;     // of the whole download command, identification included
    std::optional<int64_t> expectedMs;
    bool Passed() const { return result && ErrorNumber(*result) == 0; }
};

// What the run needs from the workbench. The CLI implements it on the real port with the
// loader's commands; tests on the simulated device and the virtual clock.
class UnitStation {
public:
    // What a download did.
    struct Outcome {
        std::optional<TransferResult> result;
        std::optional<int64_t> expectedMs;
        std::optional<int64_t> durationMs;  // of the transfer, when one ran
    };

    virtual ~UnitStation() = default;
    // The keypad's port (or its HID node) is there and opens. Cheap; asked often.
    virtual bool Present() = 0;
    // Identifies the keypad; true when it answered. Fills what describes the unit.
    virtual bool Identify(UnitRecord& unit) = 0;
    virtual Outcome Download() = 0;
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
};

struct RepeatSummary {
    int passed = 0;
    int failed = 0;
    bool stopped = false;  // ended by a stop request
    int Units() const { return passed + failed; }
};

// Flashes keypads one after another: waits for one (its port appears and it identifies),
// downloads, records the unit, says "done, unplug", waits until it is gone, and goes on.
// A failure is recorded and the run goes on unless stopOnFailure.
class RepeatDownload {
public:
    // How often presence is looked at while waiting.
    static constexpr int kPollMs = 250;
    // A keypad counts as unplugged once it has been gone this long without a break: a USB
    // keypad that restarts after its download drops off the bus for a moment and comes back,
    // and that must not count as the next unit.
    static constexpr int kGoneForMs = 1500;
    // A port that stays but has no keypad answering is asked again after this pause.
    static constexpr int kSilentRetryMs = 1000;

    RepeatDownload(UnitStation& station, common::Clock& clock) : station_(station), clock_(clock) {}

    RepeatSummary Run(const RepeatOptions& options);

private:
    // Waits for a keypad that answers; false when stopped first.
    bool AwaitUnit(UnitRecord& unit);
    // Waits until the keypad is gone; false when stopped first.
    bool AwaitUnplug();
    // Sleeps ms in short steps; false as soon as a stop is requested.
    bool Wait(int ms);

    UnitStation& station_;
    common::Clock& clock_;
};

// "Keypad 3: done, unplug" and the like; the summary line at the end of a run.
std::string SummaryText(const RepeatSummary& summary);

}  // namespace loader
