// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "common/progress_log.h"
#include "loader/link/device_identity.h"
#include "loader/link/serial_transport.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/common_fakes/string_progress_log.h"

namespace loader::testing {

// Bytes on the wire, built from byte lists and texts.
class Wire {
public:
    // Each int is truncated to a byte. Returning *this lets calls chain, as Wire()({...})("text").
    Wire& operator()(std::initializer_list<int> bytes) {
        for (int b : bytes) {
            bytes_.push_back(static_cast<uint8_t>(b));
        }
        return *this;
    }
    // Only the text's characters are appended, with no terminator.
    Wire& operator()(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    // The implicit conversion lets a Wire be compared with, or passed as, a byte vector.
    operator const std::vector<uint8_t>&() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The needle must appear as one contiguous run. An empty needle counts as found in any non-empty
// haystack.
inline bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

inline bool EndsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& tail) {
    // The size check comes first so the reverse comparison never runs past the start of `bytes`.
    return bytes.size() >= tail.size() && std::equal(tail.rbegin(), tail.rend(), bytes.rbegin());
}

// The loader's serial link against the simulated device on a virtual clock. Tests set
// config_ and faults_, then call Start().
class SimLink : public ::testing::Test {
protected:
    SimLink() {
        // Every test starts on COM1 at 9600 baud and may change the settings before Start.
        settings_.SetComPort(1);
        settings_.BaudRate = 9600;
    }

    void Start() {
        // The device is built from config_ and faults_ as they stand, so both must be set before
        // each Start. The port needs the device and the transport needs the port, which fixes this
        // order. A later Start replaces all three.
        device_ = std::make_unique<sim::DeviceModel>(config_, faults_);
        port_ = std::make_unique<sim::SimulatedPort>(clock_, *device_);
        transport_ = std::make_unique<SerialTransport>(*port_, clock_, settings_);
    }

    // `code` picks the command and `occurrence` which time it is hit. `value` defaults to -1 and
    // `pauseMs` to 150.
    void AddFault(sim::FaultKind kind, uint8_t code, int occurrence, int value = -1,
                  int pauseMs = 150) {
        sim::Fault fault;
        fault.kind = kind;
        fault.code = code;
        fault.occurrence = occurrence;
        fault.value = value;
        fault.pauseMs = pauseMs;
        faults_.Add(fault);
    }
    // This is the same as AddFault, but the fault targets an echo instead of a command code.
    void AddEchoFault(sim::FaultKind kind, int occurrence, int value = -1, int pauseMs = 150) {
        sim::Fault fault;
        fault.kind = kind;
        fault.echo = true;
        fault.occurrence = occurrence;
        fault.value = value;
        fault.pauseMs = pauseMs;
        faults_.Add(fault);
    }

    // The port is closed, and the last thing that happened to it was a close.
    void ExpectClosed() const {
        EXPECT_FALSE(port_->IsOpen());
        const auto& events = port_->Events();
        // A port that saw no events passes on being closed alone.
        if (!events.empty()) {
            EXPECT_EQ(events.back().kind, sim::SimulatedPort::EventKind::kClose);
        }
    }

    // Baud rates of the opens, in order.
    std::vector<int> OpenBauds() const {
        std::vector<int> bauds;
        for (const auto& e : port_->Events()) {
            if (e.kind == sim::SimulatedPort::EventKind::kOpen) {
                bauds.push_back(e.baud);
            }
        }
        return bauds;
    }

    // Written covers every byte the port received since Start.
    const std::vector<uint8_t>& Written() const { return port_->Written(); }

    common::VirtualClock clock_;
    PortSettings settings_;
    sim::DeviceConfig config_;
    sim::FaultPlan faults_;
    std::unique_ptr<sim::DeviceModel> device_;
    std::unique_ptr<sim::SimulatedPort> port_;
    std::unique_ptr<SerialTransport> transport_;
    testsupport::StringProgressLog log_;
    DeviceIdentity identity_;
};

}  // namespace loader::testing
