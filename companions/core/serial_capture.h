// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/clock.h"
#include "companions/core/output_comparison.h"
#include "loader/link/port_settings.h"
#include "wire/serial_port.h"

namespace companions {

// Which device and line settings COM n stands for, by the loader's rules: the "Port Paths"
// entry or the default table, and the speed and word format of Kavlo.ini.
struct SerialTarget {
    loader::PortTarget port;  // COMn with its device path (empty when it has none)
    loader::LineSettings line;
};
SerialTarget ResolveSerialTarget(int comPort, const loader::PortSettings& settings);
// "9600 baud, 8N1"
std::string LineSettingsText(const loader::LineSettings& line);
// Why COM n could not be opened, and what to do about it (group, other program, path).
std::string PortOpenFailureText(const SerialTarget& target, int error);

// Listens on an open port on a thread of its own, stamping each byte with the time it was
// read, so the pauses between bytes can be measured to the millisecond while the window is
// busy. Nothing is ever written to the port.
class SerialCapture {
public:
    SerialCapture(loader::SerialPort& port, common::Clock& clock);
    ~SerialCapture();
    SerialCapture(const SerialCapture&) = delete;
    SerialCapture& operator=(const SerialCapture&) = delete;

    void Start();
    void Stop();  // waits for the thread; the port stays open
    // The bytes read since the last call.
    std::vector<ReceivedByte> Take();

private:
    void Loop();

    loader::SerialPort& port_;
    common::Clock& clock_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<ReceivedByte> bytes_;
};

}  // namespace companions
