// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/repeat_download.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "common/progress_log.h"
#include "loader/link/device_protocol.h"
#include "loader/link/serial_transport.h"
#include "loader/link/transfer_estimate.h"
#include "loader/link/user_image_download.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/string_progress_log.h"
#include "wire/cdc_serial_number.h"

namespace loader {
namespace {

// A workbench on the virtual clock: the simulated keypad on COM1, plugged in and out by a
// plan of timed events, and a station that identifies and downloads through the link.
class Bench : public UnitStation, public common::VirtualClock::Observer {
public:
    // COM1 is mapped to /dev/ttyACM0 in the settings and on the simulated port, so the transport
    // reaches the simulated keypad. Registering as the clock's observer lets TimeAdvanced carry
    // out the plan whenever virtual time moves.
    Bench() {
        settings_.SetComPort(1);
        settings_.SetPortPath(1, "/dev/ttyACM0");
        port_.SetDevicePath("/dev/ttyACM0");
        clock_.SetObserver(this);
        image_ = {0x40, 1, 25};
        // The image is padded with zeros to 200 bytes. Download passes image_.size() to
        // ExpectedUserImageMs, so the padded length is the one the estimate is based on.
        image_.resize(200, 0);
    }

    // At virtual time atMs: plug in (true) or unplug (false).
    void At(int64_t atMs, bool plugIn) { plan_.emplace(atMs, plugIn); }
    // After each "done, unplug": gone at +goneAfter, the next keypad at +nextAfter.
    void ReplugAfterEachUnit(int goneAfterMs, int nextAfterMs) {
        // Both delays start at -1, and Say schedules nothing while goneAfter_ is negative. Only
        // benches that call this get keypads swapped for them.
        goneAfter_ = goneAfterMs;
        nextAfter_ = nextAfterMs;
    }

    bool Present() override { return transport_.ProbePort(settings_.ComNumber()); }
    // Each call is counted. The CDC serial text is a fixed prefix followed by the unit's number.
    // Identification counts as successful only when the probe filled in a nonzero
    // ConnectionLetter.
    bool Identify(UnitRecord& unit) override {
        ++identifications_;
        IdentifySerialDevice(transport_, false, unit.identity);
        unit.port = transport_.PortName();
        unit.cdcSerial = "K0004" + std::to_string(unit.unit);
        return unit.identity.ConnectionLetter != 0;
    }
    Outcome Download(const UnitRecord& unit) override {
        // The start is recorded before the hook runs. This lets a hook test downloadStarts_.size()
        // == 2 to act during the second download.
        downloadStarts_.push_back(clock_.NowMs());
        if (onDownload_) {
            onDownload_();
        }
        const int64_t start = clock_.NowMs();
        // Downloading a copy leaves image_ unstamped, so tests without serial numbers can compare
        // the device's memory with image_ directly.
        std::vector<uint8_t> image = image_;
        if (unit.serial) {
            wire::SetCdcSerialNumber(image, *unit.serial);
        }
        const UserDownloadResult result =
            DownloadUserImage(transport_, log_, image.data(), static_cast<int>(image.size()));
        // The outcome holds the result, the estimate for the unstamped image size, an empty third
        // member, and the virtual time spent since the hook returned.
        return {result,
                ExpectedUserImageMs(static_cast<int>(image_.size()), settings_),
                {},
                clock_.NowMs() - start};
    }
    // The port's hang-up: any unplug since the watch began.
    void WatchPort(const UnitRecord&) override { watchedAt_ = unplugs_; }
    // With adapter_ set, this never reports a hang-up. The run must then notice that the keypad
    // left by some other means.
    bool PortGone() override { return !adapter_ && unplugs_ != watchedAt_; }
    void Say(const std::string& text, bool bell) override {
        said_.push_back((bell ? "\a" : "") + text);
        // Both events are timed from the moment of the message, not from each other. For example,
        // with (3000, 6000) and "done, unplug" said at t=10000, the keypad goes at 13000 and the
        // next arrives at 16000. A failure prompt containing "unplug" schedules the same swap.
        if (text.find("unplug") != std::string::npos && goneAfter_ >= 0) {
            At(clock_.NowMs() + goneAfter_, false);
            At(clock_.NowMs() + nextAfter_, true);
        }
    }
    void Record(const UnitRecord& unit) override {
        records_.push_back(unit);
        // What this keypad keeps in its user memory.
        keptSerials_.push_back(wire::CdcSerialNumber(device_.Memory().User()));
    }
    // With no stopWhen_ set, a stop is never requested.
    bool StopRequested() override { return stopWhen_ && stopWhen_(); }
    // Using virtual milliseconds lets a test match unit.time to the matching entry of
    // downloadStarts_.
    std::string WallTime() override { return "t" + std::to_string(clock_.NowMs()); }

    void TimeAdvanced(int64_t nowMs) override {
        // The multimap keeps events in time order, and events at equal times in insertion order,
        // so every event due by nowMs runs in the order it was planned.
        while (!plan_.empty() && plan_.begin()->first <= nowMs) {
            if (plan_.begin()->second) {
                device_.PlugIn();
            } else if (device_.PluggedIn()) {
                device_.Unplug();
                ++unplugs_;
            }
            plan_.erase(plan_.begin());
        }
    }

    common::VirtualClock clock_;
    PortSettings settings_;
    sim::DeviceModel device_;
    sim::SimulatedPort port_{clock_, device_};
    SerialTransport transport_{port_, clock_, settings_};
    testsupport::StringProgressLog log_;
    std::vector<uint8_t> image_;

    // A multimap, because a replug plan and a test's own event can fall on the same millisecond.
    std::multimap<int64_t, bool> plan_;
    int unplugs_ = 0;
    // The value of unplugs_ when WatchPort was called. PortGone compares against it.
    int watchedAt_ = 0;
    bool adapter_ = false;  // the port stays when the keypad goes: no hang-up
    int goneAfter_ = -1;
    int nextAfter_ = -1;
    std::function<bool()> stopWhen_;
    std::function<void()> onDownload_;
    int identifications_ = 0;
    // Virtual times at which Download was entered, one per attempt, including failed ones.
    std::vector<int64_t> downloadStarts_;
    std::vector<std::string> said_;
    std::vector<UnitRecord> records_;
    // Optional, because a keypad's memory may hold no readable serial number.
    std::vector<std::optional<int>> keptSerials_;
};

TEST(RepeatDownload, FlashesEachKeypadOnceAsTheyArePluggedInOneAfterAnother) {
    Bench bench;
    // Each keypad leaves 3 s after its "unplug" prompt, and the next one is present 6 s after the
    // prompt.
    bench.ReplugAfterEachUnit(3000, 6000);
    RepeatDownload run(bench, bench.clock_);
    const RepeatSummary summary = run.Run({3, false});

    EXPECT_EQ(summary.passed, 3);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_FALSE(summary.stopped);
    ASSERT_EQ(bench.records_.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const UnitRecord& unit = bench.records_[i];
        EXPECT_EQ(unit.unit, i + 1);
        EXPECT_EQ(unit.result, DeviceResult(UserDownloadResult::kOk));
        EXPECT_EQ(unit.port, "/dev/ttyACM0");
        EXPECT_EQ(unit.identity.VersionText, "BRONTEL SIM V6.2");
        // The record's time is the wall time that Bench reported at the virtual moment its
        // download began.
        EXPECT_EQ(unit.time, "t" + std::to_string(bench.downloadStarts_[i]));
        ASSERT_TRUE(unit.expectedMs);
        // The measured virtual duration must be within 5% of the transfer estimate.
        EXPECT_NEAR(unit.durationMs, *unit.expectedMs, 0.05 * *unit.expectedMs);
        EXPECT_GE(unit.totalMs, unit.durationMs);
    }
    // Each next keypad arrives 6 s after the last "done": none was flashed twice meanwhile.
    EXPECT_GT(bench.downloadStarts_[1] - bench.downloadStarts_[0], 6000);
    // Each gap exceeds 6000 ms, because the next keypad only arrives 6 s after the prompt that
    // follows the previous download.
    EXPECT_GT(bench.downloadStarts_[2] - bench.downloadStarts_[1], 6000);
    EXPECT_EQ(bench.said_.back(), "\aKeypad 3: done, unplug");  // the last one is not waited for
    // No allocator is used, so nothing is stamped and the last keypad holds the unstamped image.
    EXPECT_EQ(bench.device_.Memory().User(), bench.image_);
}

// A keypad that is there during given spans of time, answers at once and takes 5 s to
// download: the loop's own timing, without the protocol's.
class ScriptedStation : public UnitStation {
public:
    explicit ScriptedStation(common::Clock& clock) : clock_(clock) {}
    std::vector<std::pair<int64_t, int64_t>> there;  // [from, to) in ms
    std::vector<int64_t> downloads;

    // Spans are half-open: at t == to the keypad is already absent.
    bool Present() override {
        const int64_t now = clock_.NowMs();
        for (const auto& [from, to] : there) {
            if (now >= from && now < to) {
                return true;
            }
        }
        return false;
    }
    bool Identify(UnitRecord& unit) override {
        unit.port = "/dev/ttyACM0";
        unit.restartsOffBus = restartsOffBus;
        // Identification fails if the keypad is absent at that moment.
        return Present();
    }
    Outcome Download(const UnitRecord&) override {
        downloads.push_back(clock_.NowMs());
        // Sleeping on the clock advances virtual time by 5 s, which is what moves the spans past
        // the download.
        clock_.Sleep(5000);
        return {UserDownloadResult::kOk, 5000, {}, 5000};
    }
    // Gone once a span that held the watch's moment has ended.
    void WatchPort(const UnitRecord&) override { watchedAt = clock_.NowMs(); }
    bool PortGone() override {
        for (const auto& [from, to] : there) {
            if (watchedAt >= from && watchedAt < to) {
                // The first span that contains the watch moment decides. Its end is when the port
                // counts as gone.
                return clock_.NowMs() >= to;
            }
        }
        // A watch begun outside every span counts as gone at once.
        return true;
    }
    bool restartsOffBus = false;
    int64_t watchedAt = 0;
    void Say(const std::string&, bool) override {}
    void Record(const UnitRecord&) override {}
    // This bounds each case at 60 s of virtual time, the end of the last span.
    bool StopRequested() override { return clock_.NowMs() > 60000; }
    std::string WallTime() override { return {}; }

private:
    common::Clock& clock_;
};

TEST(RepeatDownload, AnyGapIsAnUnplugExceptAUsbKeypadsOwnRestart) {
    // gap: how long the port is away, starting at the moment the download ends (a restart) or
    // 4 s later (a person); restartsOffBus: the keypad is a USB device of its own.
    const struct {
        int startMs, gapMs;
        bool restartsOffBus;
        size_t units;
    } cases[] = {
        {4000, 100, false, 2}, {4000, 200, true, 2}, {4000, 3000, true, 2}, {0, 150, false, 2},
        {0, 1000, true, 1},    {0, 3500, true, 1},   {500, 200, true, 1},   {0, 6000, true, 2},
    };
    // Reading the table: without restartsOffBus even a 100–150 ms gap gives a second download.
    // With it, gaps starting at or within 500 ms of the end and lasting up to 3.5 s give one
    // download, while a gap starting 4 s later or lasting 6 s gives two.
    for (const auto& c : cases) {
        common::VirtualClock clock;
        ScriptedStation station(clock);
        station.restartsOffBus = c.restartsOffBus;
        const int64_t done = 5000;  // the first download runs from 0 to 5 s
        // For example, {4000, 100} gives spans [0, 9000) and [9100, 60000): the port is away from
        // 9000 to 9100.
        station.there = {{0, done + c.startMs}, {done + c.startMs + c.gapMs, 60000}};
        RepeatDownload run(station, clock);
        run.Run({});
        EXPECT_EQ(station.downloads.size(), c.units)
            << c.startMs << " " << c.gapMs << " " << c.restartsOffBus;
    }
}

TEST(RepeatDownload, AFailedUnitIsRecordedAndTheRunGoesOnUnlessAskedToStop) {
    for (bool stopOnFailure : {false, true}) {
        Bench bench;
        bench.ReplugAfterEachUnit(1000, 4000);
        // On entering the second download, an unplug is planned 1.5 s later, in the middle of its
        // transfer.
        bench.onDownload_ = [&] {
            if (bench.downloadStarts_.size() == 2) {
                bench.At(bench.clock_.NowMs() + 1500, false);  // pulled out half-way
            }
        };
        RepeatDownload run(bench, bench.clock_);
        const RepeatSummary summary = run.Run({3, stopOnFailure});
        ASSERT_GE(bench.records_.size(), 2u);
        EXPECT_EQ(bench.records_[1].result, DeviceResult(UserDownloadResult::kNoEcho));
        // Messages six and seven are keypad 2's failure and its unplug prompt. The later prompt
        // also triggers Say's swap, whose unplug then finds the keypad already gone.
        EXPECT_EQ(bench.said_[6],
                  "Keypad 2: FAIL: the device stopped echoing the bytes sent (Error # : 1)");
        EXPECT_EQ(bench.said_[7], "\aKeypad 2: unplug");
        // With stopOnFailure the run ends after keypad 2, so keypad 3 is never downloaded and only
        // keypad 1 passed.
        EXPECT_EQ(summary.passed, stopOnFailure ? 1 : 2) << stopOnFailure;
        EXPECT_EQ(summary.failed, 1);
        EXPECT_EQ(SummaryText(summary), stopOnFailure ? "2 keypads: 1 passed, 1 failed."
                                                      : "3 keypads: 2 passed, 1 failed.");
    }
}

TEST(RepeatDownload, AKeypadBehindAnAdapterThatStaysIsMissedByItsSilence) {
    Bench bench;
    // Both the simulated port and the bench treat the port as staying while the keypad is away, so
    // PortGone never fires.
    bench.port_.SetAdapter(true);
    bench.adapter_ = true;
    bench.device_.Unplug();
    bench.At(5000, true);
    bench.ReplugAfterEachUnit(2000, 8000);
    RepeatDownload run(bench, bench.clock_);
    EXPECT_EQ(run.Run({2, false}).passed, 2);
    ASSERT_EQ(bench.downloadStarts_.size(), 2u);
    // The keypad starts unplugged and appears at 5000, so no download can begin earlier.
    EXPECT_GE(bench.downloadStarts_[0], 5000);
    EXPECT_GT(bench.downloadStarts_[1] - bench.downloadStarts_[0], 8000);
}

TEST(RepeatDownload, AStopEndsTheWaitAtOnceButNeverADownload) {
    // While waiting for the first keypad.
    Bench waiting;
    waiting.device_.Unplug();
    waiting.stopWhen_ = [&] { return waiting.clock_.NowMs() >= 2000; };
    RepeatDownload run(waiting, waiting.clock_);
    RepeatSummary summary = run.Run({});
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.Units(), 0);
    // The stop is seen within 100 ms of virtual time of being requested.
    EXPECT_LT(waiting.clock_.NowMs(), 2100);

    // During a download: that keypad is finished and recorded, then the run ends.
    Bench flashing;
    bool stop = false;
    flashing.onDownload_ = [&] { stop = true; };
    // The hook requests the stop from inside the first download. That download must still finish
    // and be recorded.
    flashing.stopWhen_ = [&] { return stop; };
    RepeatDownload run2(flashing, flashing.clock_);
    summary = run2.Run({});
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.passed, 1);
    EXPECT_EQ(flashing.records_.size(), 1u);
    EXPECT_EQ(flashing.said_.back(), "\aKeypad 1: done, unplug");
}

TEST(RepeatDownload, EachKeypadGetsItsOwnSerialNumberAndARunStartedAgainGoesOn) {
    testsupport::TempFolder folder;
    const std::string state = (folder.Path() / "units.jsonl.next-serial").string();
    std::string error;
    // Each call uses a fresh bench and a fresh allocator on the same state file. The second call
    // tests that numbering continues across runs.
    auto run = [&](int count) {
        Bench bench;
        bench.ReplugAfterEachUnit(1000, 3000);
        SerialNumberAllocator serials(state, 1000);
        EXPECT_TRUE(serials.Load(error)) << error;
        RepeatOptions options{count, false, &serials};
        EXPECT_EQ(RepeatDownload(bench, bench.clock_).Run(options).passed, count);
        std::vector<int> given, kept;
        for (size_t i = 0; i < bench.records_.size(); ++i) {
            // -1 stands for a record or memory without a serial number, so a missing value shows
            // up in the comparison.
            given.push_back(bench.records_[i].serial.value_or(-1));
            kept.push_back(bench.keptSerials_[i].value_or(-1));
        }
        // Every number given to a unit must be the one the keypad holds afterwards.
        EXPECT_EQ(kept, given);
        return given;
    };
    EXPECT_EQ(run(10),
              std::vector<int>({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}));
    EXPECT_EQ(run(2), std::vector<int>({1010, 1011}));
}

TEST(RepeatDownload, AKeypadThatGotNoByteGivesItsNumberBackOneThatFailedKeepsIt) {
    testsupport::TempFolder folder;
    const std::string state = (folder.Path() / "next-serial").string();
    std::string error;
    Bench bench;
    bench.ReplugAfterEachUnit(1000, 4000);
    bench.onDownload_ = [&] {
        if (bench.downloadStarts_.size() == 2) {
            // Keypad 2 is pulled out 1.5 s into its download, after bytes were sent.
            bench.At(bench.clock_.NowMs() + 1500, false);  // pulled out half-way
        }
    };
    SerialNumberAllocator serials(state, 7);
    ASSERT_TRUE(serials.Load(error));
    RepeatDownload(bench, bench.clock_).Run({3, false, &serials});
    ASSERT_EQ(bench.records_.size(), 3u);
    EXPECT_EQ(bench.records_[0].serial, 7);
    EXPECT_FALSE(bench.records_[1].Passed());
    EXPECT_EQ(bench.records_[1].serial, 8);  // it may hold 8 now: never given again
    // Keypad 3 gets 9, so the failed keypad's 8 was not given back.
    EXPECT_EQ(bench.records_[2].serial, 9);
}

TEST(RepeatDownload, ARunEndsBeforeAKeypadWithoutANumberOfItsOwn) {
    testsupport::TempFolder folder;
    std::string error;
    Bench bench;
    bench.ReplugAfterEachUnit(1000, 3000);
    // Starting at 9999, the first keypad takes the last number there is.
    SerialNumberAllocator serials((folder.Path() / "next-serial").string(), 9999);
    ASSERT_TRUE(serials.Load(error));
    const RepeatSummary summary = RepeatDownload(bench, bench.clock_).Run({0, false, &serials});
    EXPECT_EQ(summary.passed, 1);
    EXPECT_EQ(bench.downloadStarts_.size(), 1u);
    // The run ends because the numbers ran out, before keypad 2's download starts.
    EXPECT_NE(summary.stopReason.find("used up"), std::string::npos) << summary.stopReason;
    EXPECT_EQ(bench.said_.back(),
              "\aKeypad 2: not downloaded: the serial numbers are used up: 9999 is the highest a "
              "keypad takes");
}

}  // namespace
}  // namespace loader
