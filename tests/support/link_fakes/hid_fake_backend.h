// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/clock.h"
#include "loader/link/hid_backend.h"

namespace testsupport {

// A HID backend for tests: a scripted set of interfaces and a device that answers every
// status read with one report. Records every call with the clock's time, so a test can check
// the reports, their order and the pauses between them.
class FakeHidBackend : public loader::HidBackend {
public:
    struct Event {
        enum Kind { kBind, kUnbind, kProbe, kOpen, kClose, kSet, kGet };
        Kind kind;
        int64_t timeMs = 0;
        std::string path;            // kProbe, kOpen
        loader::HidReport report{};  // kSet: the report sent
    };

    // Without a clock every event has time 0.
    explicit FakeHidBackend(const common::Clock* clock = nullptr) : clock_(clock) {}

    // --- scripting ---
    bool libraryPresent = true;
    std::vector<loader::HidInterfaceInfo> interfaces;
    std::map<std::string, int> openErrors;  // path -> errno for Probe and Open
    loader::HidReport statusReport{};       // what every successful GetFeature delivers
    bool failGetFeature = false;
    int failSetFeatureAt = -1;  // index of the SetFeature call that fails, -1 for none

    // Adds a device with the Brontel ids unless told otherwise; returns its path.
    std::string AddDevice(const std::string& path, uint16_t vendorId = 0x16C0,
                          uint16_t productId = 0x0606);

    // --- records ---
    std::vector<Event> events;
    // Set when the handle was used after the library was released, or the library released
    // with the handle still open (a real backend would crash or leak).
    bool handleOutlivedLibrary = false;

    std::vector<loader::HidReport> SentReports() const;
    // The data bytes of all sent reports, in order, as one stream.
    std::vector<uint8_t> SentBytes() const;
    int Count(Event::Kind kind) const;
    const std::string& OpenPath() const { return openPath_; }

    // --- HidBackend ---
    bool Bind() override;
    void Unbind() override;
    bool IsBound() const override { return bound_; }
    std::vector<loader::HidInterfaceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override;
    int Probe(const std::string& path) override;
    bool Open(const std::string& path) override;
    bool IsOpen() const override { return open_; }
    void Close() override;
    int LastOpenError() const override { return lastOpenError_; }
    bool SetFeature(const loader::HidReport& report) override;
    bool GetFeature(loader::HidReport& report) override;

private:
    void Record(Event::Kind kind, const std::string& path = {},
                const loader::HidReport& report = {});
    int OpenError(const std::string& path) const;

    const common::Clock* clock_;
    bool bound_ = false;
    bool open_ = false;
    std::string openPath_;
    int lastOpenError_ = 0;
    int setCalls_ = 0;
};

}  // namespace testsupport
