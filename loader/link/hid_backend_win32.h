// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "loader/link/hid_backend.h"

namespace loader {

// The Windows HID API: hid.dll and setupapi.dll, loaded at the start of each operation as the
// loader always did, so a system without them simply has no HID device. Paths are the device
// interface paths SetupAPI lists.
class Win32HidBackend : public HidBackend {
public:
    static constexpr const char* kLibrary = "hid.dll";

    Win32HidBackend() = default;
    ~Win32HidBackend() override;
    Win32HidBackend(const Win32HidBackend&) = delete;
    Win32HidBackend& operator=(const Win32HidBackend&) = delete;

    bool Bind() override;
    void Unbind() override;
    bool IsBound() const override { return functions_ != nullptr; }

    std::vector<HidInterfaceInfo> Enumerate(uint16_t vendorId, uint16_t productId) override;
    int Probe(const std::string& path) override;

    bool Open(const std::string& path) override;
    bool IsOpen() const override { return device_ != nullptr; }
    void Close() override;
    int LastOpenError() const override { return lastOpenError_; }

    bool SetFeature(const HidReport& report) override;
    bool GetFeature(HidReport& report) override;

private:
    struct Functions;

    Functions* functions_ = nullptr;
    void* device_ = nullptr;  // HANDLE
    int lastOpenError_ = 0;
};

}  // namespace loader
