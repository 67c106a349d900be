// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "loader/link/hid_backend.h"

namespace loader {

// hidapi's hidraw build, loaded with dlopen at the start of each operation so that a machine
// without it simply has no HID device. Only the eight functions below are resolved; their
// types are declared here, so the build needs no hidapi headers.
class HidapiBackend : public HidBackend {
public:
    static constexpr const char* kDefaultLibrary = "libhidapi-hidraw.so.0";

    explicit HidapiBackend(std::string library = kDefaultLibrary);
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    bool Bind() override;
    void Unbind() override;
    bool IsBound() const override { return library_ != nullptr; }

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

    void* OpenPath(const std::string& path, int& error);
    void Release();

    std::string libraryName_;
    void* library_ = nullptr;
    Functions* functions_ = nullptr;
    void* device_ = nullptr;
    int lastOpenError_ = 0;
};

}  // namespace loader
