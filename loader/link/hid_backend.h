// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace loader {

// Every feature report is six bytes and begins with the report id, always 0.
inline constexpr int kHidReportSize = 6;
using HidReport = std::array<uint8_t, kHidReportSize>;

// One HID interface as the system enumerates it.
struct HidInterfaceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// The platform's HID services, below the link's operations: a library that is loaded for the
// length of one operation, the interfaces present, and one device handle with its feature
// reports. Production loads hidapi at run time; tests use FakeHidBackend.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Loads the library and resolves every function it needs; false when anything is missing
    // (and then nothing stays loaded).
    virtual bool Bind() = 0;
    // Releases the library. The device handle must be closed before.
    virtual void Unbind() = 0;
    virtual bool IsBound() const = 0;

    // The HID interfaces present, in the system's order. A backend may leave out interfaces
    // whose ids differ from vendorId/productId; callers check the ids all the same.
    virtual std::vector<HidInterfaceInfo> Enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Opens and closes path without touching the device handle: 0 when it opens, else the
    // errno of the failure (EACCES when the node exists but this user may not open it).
    virtual int Probe(const std::string& path) = 0;

    // Opens path as the one device handle; false on failure, with LastOpenError set.
    virtual bool Open(const std::string& path) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // errno of the last failed Open (0 after a successful one).
    virtual int LastOpenError() const = 0;

    // Sends a feature report whose byte 0 is the report id; true on success.
    virtual bool SetFeature(const HidReport& report) = 0;
    // Reads a feature report; byte 0 holds the report id on entry. True on success.
    virtual bool GetFeature(HidReport& report) = 0;
};

}  // namespace loader
