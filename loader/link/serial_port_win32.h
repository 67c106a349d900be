// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "wire/serial_port.h"

namespace loader {

// SerialPort on a Windows COM port: \\.\COMn opened without sharing, the line and the read
// time-outs set through the DCB and COMMTIMEOUTS as the protocol needs them.
class Win32SerialPort : public SerialPort {
public:
    Win32SerialPort() = default;
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    OpenResult Open(const std::string& path, const LineSettings& settings) override;
    bool IsOpen() const override { return handle_ != nullptr; }
    void Close() override;
    bool Probe(const std::string& path) override;
    // The errno value that says what the Windows error said (EBUSY for a port in use).
    int LastOpenError() const override { return lastOpenError_; }

    int Read(uint8_t* buffer, int count) override;
    void Write(const uint8_t* data, int count) override;
    void Purge() override;
    void Flush() override;

    // The device name CreateFile takes for a port: "COM12" and "12" become "\\.\COM12" (the
    // form every COM number opens under); anything else is used as it is.
    static std::string DeviceName(const std::string& path);

private:
    void* handle_ = nullptr;  // HANDLE; empty when closed
    int lastOpenError_ = 0;
    bool hungUp_ = false;  // the driver said the device is gone: reads return at once
};

}  // namespace loader
