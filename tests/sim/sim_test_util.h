// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"

namespace sim::test {

using Bytes = std::vector<uint8_t>;

inline Bytes B(std::initializer_list<int> values) {
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
}

inline Bytes B(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A device on a virtual clock with a host-side port open at 9600 baud.
struct Bench {
    explicit Bench(DeviceConfig config = {}, FaultPlan faults = {})
        : device(std::move(config), std::move(faults)), port(clock, device) {}

    void Open(int baud = 9600) {
        loader::LineSettings settings;
        settings.baudRate = baud;
        port.Open("/dev/ttyUSB0", settings);
    }
    void Send(const Bytes& bytes) { port.Write(bytes.data(), static_cast<int>(bytes.size())); }
    // Sends, then reads up to count bytes in one read.
    Bytes Ask(const Bytes& command, int count) {
        Send(command);
        return ReadUpTo(count);
    }
    Bytes ReadUpTo(int count) {
        Bytes reply(count);
        reply.resize(port.Read(reply.data(), count));
        return reply;
    }
    // Lets everything sent reach the device, and drops what it answered.
    void Settle() {
        port.Flush();
        clock.Sleep(20);
        port.Purge();
    }
    // Sends the bytes one at a time, as the loader's paced writes do.
    void SendPaced(const Bytes& bytes) {
        for (uint8_t b : bytes) {
            port.Write(&b, 1);
            clock.Sleep(10);
        }
    }

    common::VirtualClock clock;
    DeviceModel device;
    SimulatedPort port;
};

}  // namespace sim::test
