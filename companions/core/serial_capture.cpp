// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/core/serial_capture.h"

#include <cerrno>
#include <cstring>

#include "loader/link/port_open_error.h"

namespace companions {

namespace {

// A read that comes back empty at once means the line has dropped (the device was unplugged):
// look again at this pace instead of spinning.
constexpr int kDroppedLineRetryMs = 20;
// Maps a COM number to its device and line settings, explains open failures in words, and records
// incoming bytes on a thread of its own. Start launches Loop, which reads one byte at a time,
// stamps it with the clock and appends it under the mutex. The window drains the buffer with Take.
// Stop sets the atomic flag and joins, and Loop checks the flag between reads.
constexpr int kImmediateMs = 2;

}  // namespace

SerialTarget ResolveSerialTarget(int comPort, const loader::PortSettings& settings) {
    SerialTarget target;
    target.port = loader::PortTarget::ComPort(comPort);
    loader::ResolveComPort(target.port, settings.PortPaths);
    target.line.baudRate = settings.BaudRate;
    target.line.dataBits = settings.DataBits;
    target.line.stopBits = settings.StopBits;
    target.line.parity = settings.Parity;
    return target;
}

std::string LineSettingsText(const loader::LineSettings& line) {
    static constexpr char kParity[] = {'N', 'O', 'E', 'M', 'S'};
    // Parity indexes 0 to 4 map to letters, and any other value shows as N. For example, 9600
    // baud, 8 data bits, parity 2 and one stop bit give "9600 baud, 8E1".
    const char parity = line.parity >= 0 && line.parity <= 4 ? kParity[line.parity] : 'N';
    return std::to_string(line.baudRate) + " baud, " + std::to_string(line.dataBits) + parity +
           (line.stopBits == loader::kTwoStopBits ? "2" : "1");
}

std::string PortOpenFailureText(const SerialTarget& target, int error) {
    const std::string& port = target.port.given;
    // An empty path means the port has no device path at all, so errno says nothing useful and the
    // text points at the ini section instead.
    if (target.port.path.empty()) {
        return "Cannot open " + port + ": there is no device path for it. Give one as \"" + port +
               "=/dev/...\" in section [Port Paths] of Kavlo.ini.";
    }
    std::string text = "Cannot open " + target.port.Name() + ": " + loader::PortErrorText(error);
    switch (loader::ClassifyPortError(error)) {
        case loader::PortState::kNoPermission:
            text +=
                ". Serial ports belong to the \"dialout\" group: sudo usermod -aG dialout $USER, "
                "then log in again.";
            break;
        case loader::PortState::kBusy:
            text += ". Close that program (the loader?) and try again.";
            break;
        case loader::PortState::kMissing:
            text += ". Is the keypad plugged in? The port setter (chanfix) lists the ports.";
            break;
        default:
            text += ".";
            break;
    }
    return text;
}

SerialCapture::SerialCapture(loader::SerialPort& port, common::Clock& clock)
    : port_(port), clock_(clock) {}

SerialCapture::~SerialCapture() {
    // Joins the thread before the object goes away, so Loop never runs on destroyed members.
    Stop();
}

void SerialCapture::Start() {
    // A second Start while the thread runs does nothing.
    if (thread_.joinable()) {
        return;
    }
    // The flag is cleared so that Start after Stop runs the loop again.
    stop_ = false;
    thread_ = std::thread([this] { Loop(); });
}

void SerialCapture::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::vector<ReceivedByte> SerialCapture::Take() {
    std::lock_guard lock(mutex_);
    std::vector<ReceivedByte> taken;
    // Swapping leaves bytes_ empty, so each byte is returned once, and the lock is held only for
    // the swap.
    taken.swap(bytes_);
    return taken;
}

void SerialCapture::Loop() {
    while (!stop_) {
        const int64_t before = clock_.NowMs();
        uint8_t byte = 0;
        // One byte at a time: the read returns as soon as it arrives (or after ~10 ms).
        if (port_.Read(&byte, 1) == 1) {
            // The time is taken right after the read and before locking, so a Take holding the
            // mutex cannot delay the stamp.
            const int64_t at = clock_.NowMs();
            std::lock_guard lock(mutex_);
            bytes_.push_back({byte, at});
        } else if (clock_.NowMs() - before < kImmediateMs) {
            clock_.Sleep(kDroppedLineRetryMs);
        }
    }
}

}  // namespace companions
