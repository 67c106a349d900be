// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_backend_win32.h"

#include <windows.h>
// After windows.h:
#include <setupapi.h>

#include <cerrno>

#include "common/windows_text_win32.h"

namespace loader {

// Named, not anonymous: Win32HidBackend::Functions holds these types.
namespace hid_win32 {

// HIDD_ATTRIBUTES of hidsdi.h, declared here so that the build needs no driver kit headers.
struct HidAttributes {
    // The caller sets this to sizeof(HidAttributes) before HidD_GetAttributes fills the other
    // fields.
    ULONG size;
    USHORT vendorId;
    USHORT productId;
    USHORT versionNumber;
};

using GetHidGuidFn = void(WINAPI*)(GUID*);
using GetAttributesFn = BOOLEAN(WINAPI*)(HANDLE, HidAttributes*);
using FeatureFn = BOOLEAN(WINAPI*)(HANDLE, PVOID, ULONG);
using GetClassDevsFn = HDEVINFO(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
using EnumInterfacesFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD,
                                       PSP_DEVICE_INTERFACE_DATA);
using InterfaceDetailFn = BOOL(WINAPI*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA,
                                        PSP_DEVICE_INTERFACE_DETAIL_DATA_W, DWORD, PDWORD,
                                        PSP_DEVINFO_DATA);
using DestroyListFn = BOOL(WINAPI*)(HDEVINFO);

// Looks name up in library and stores it as type Fn, casting through void*. Returns true only when
// the symbol exists.
template <typename Fn>
bool Resolve(HMODULE library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return fn != nullptr;
}

// Shares read and write with other holders. On failure, error receives the errno translated from
// GetLastError and the handle is INVALID_HANDLE_VALUE; on success error is 0.
HANDLE OpenHid(const std::string& path, DWORD access, int& error) {
    HANDLE h = CreateFileW(common::Widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    error = h == INVALID_HANDLE_VALUE ? common::ErrnoFromWindowsError(GetLastError()) : 0;
    return h;
}

}  // namespace hid_win32

using namespace hid_win32;

// Allocated only by a fully successful Bind, so a non-null functions_ means both modules are
// loaded and every pointer is resolved.
struct Win32HidBackend::Functions {
    HMODULE hid = nullptr;
    HMODULE setupApi = nullptr;
    GetHidGuidFn getHidGuid = nullptr;
    GetAttributesFn getAttributes = nullptr;
    FeatureFn setFeature = nullptr;
    FeatureFn getFeature = nullptr;
    GetClassDevsFn getClassDevs = nullptr;
    EnumInterfacesFn enumInterfaces = nullptr;
    InterfaceDetailFn interfaceDetail = nullptr;
    DestroyListFn destroyList = nullptr;

    // The && chain stops at the first name that does not resolve.
    bool ResolveAll() {
        return Resolve(hid, "HidD_GetHidGuid", getHidGuid) &&
               Resolve(hid, "HidD_GetAttributes", getAttributes) &&
               Resolve(hid, "HidD_SetFeature", setFeature) &&
               Resolve(hid, "HidD_GetFeature", getFeature) &&
               Resolve(setupApi, "SetupDiGetClassDevsW", getClassDevs) &&
               Resolve(setupApi, "SetupDiEnumDeviceInterfaces", enumInterfaces) &&
               Resolve(setupApi, "SetupDiGetDeviceInterfaceDetailW", interfaceDetail) &&
               Resolve(setupApi, "SetupDiDestroyDeviceInfoList", destroyList);
    }
    // Releases only the modules. The function pointers are left pointing into them, so each caller
    // deletes the struct right afterwards.
    void Free() {
        if (hid != nullptr) {
            FreeLibrary(hid);
        }
        if (setupApi != nullptr) {
            FreeLibrary(setupApi);
        }
    }
};

// Closes the handle before unbinding, the order HidBackend requires.
Win32HidBackend::~Win32HidBackend() {
    Close();
    Unbind();
}

// A second call while bound changes nothing. If either library or any function is missing,
// whatever loaded is freed and functions_ stays null.
bool Win32HidBackend::Bind() {
    if (IsBound()) {
        return true;
    }
    auto* functions = new Functions;
    functions->hid = LoadLibraryW(L"hid.dll");
    functions->setupApi = LoadLibraryW(L"setupapi.dll");
    if (functions->hid == nullptr || functions->setupApi == nullptr || !functions->ResolveAll()) {
        functions->Free();
        delete functions;
        return false;
    }
    // Published only once everything is resolved, so IsBound never sees a partial set.
    functions_ = functions;
    return true;
}

void Win32HidBackend::Unbind() {
    if (functions_ != nullptr) {
        functions_->Free();
        delete functions_;
        functions_ = nullptr;
    }
}

// Returns an empty list when unbound or when SetupAPI gives no device list.
std::vector<HidInterfaceInfo> Win32HidBackend::Enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<HidInterfaceInfo> found;
    if (!IsBound()) {
        return found;
    }
    GUID hidGuid{};
    functions_->getHidGuid(&hidGuid);
    HDEVINFO list =
        functions_->getClassDevs(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) {
        return found;
    }
    SP_DEVICE_INTERFACE_DATA item{};
    item.cbSize = sizeof item;
    // Walks the interface list index by index until enumInterfaces reports no further item.
    for (DWORD index = 0; functions_->enumInterfaces(list, nullptr, &hidGuid, index, &item);
         ++index) {
        DWORD size = 0;
        // The first call passes no buffer and only asks for the detail's size.
        functions_->interfaceDetail(list, &item, nullptr, 0, &size, nullptr);
        if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
            continue;
        }
        // The buffer holds the variable-length detail. cbSize must be the size of the fixed
        // structure, not of the buffer.
        std::string buffer(size, '\0');
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!functions_->interfaceDetail(list, &item, detail, size, nullptr, nullptr)) {
            continue;
        }
        const std::string path = common::Narrow(detail->DevicePath, wcslen(detail->DevicePath));
        // Opened without access rights: enough for the attributes, also for a keyboard that
        // the system holds.
        int error = 0;
        HANDLE h = OpenHid(path, 0, error);
        if (h == INVALID_HANDLE_VALUE) {
            continue;
        }
        // The ids are filtered here. Interfaces whose attributes cannot be read, or whose ids
        // differ, are left out.
        HidAttributes attributes{};
        attributes.size = sizeof attributes;
        if (functions_->getAttributes(h, &attributes) && attributes.vendorId == vendorId &&
            attributes.productId == productId) {
            found.push_back({path, attributes.vendorId, attributes.productId});
        }
        CloseHandle(h);
    }
    // The device list is released once after the walk; each interface handle is already closed
    // inside the loop.
    functions_->destroyList(list);
    return found;
}

// Tests with the same read/write access as Open, but leaves device_ untouched. Returns 0 or the
// errno.
int Win32HidBackend::Probe(const std::string& path) {
    int error = 0;
    HANDLE h = OpenHid(path, GENERIC_READ | GENERIC_WRITE, error);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
    }
    return error;
}

bool Win32HidBackend::Open(const std::string& path) {
    if (IsOpen()) {
        return false;
    }
    // An unbound backend or an empty path fails as ENOENT without any system call.
    if (!IsBound() || path.empty()) {
        lastOpenError_ = ENOENT;
        return false;
    }
    HANDLE h = OpenHid(path, GENERIC_READ | GENERIC_WRITE, lastOpenError_);
    // device_ stays null on failure, so IsOpen reports false while lastOpenError_ keeps OpenHid's
    // errno.
    device_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    return device_ != nullptr;
}

void Win32HidBackend::Close() {
    if (device_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(device_));
    }
    device_ = nullptr;
}

bool Win32HidBackend::SetFeature(const HidReport& report) {
    if (!IsOpen() || !IsBound()) {
        return false;
    }
    // Copied because HidD_SetFeature takes a non-const buffer.
    HidReport copy = report;
    return functions_->setFeature(static_cast<HANDLE>(device_), copy.data(), copy.size()) != 0;
}

bool Win32HidBackend::GetFeature(HidReport& report) {
    if (!IsOpen() || !IsBound()) {
        return false;
    }
    // report[0] must already hold the report id, 0; the call fills the rest of the six bytes.
    return functions_->getFeature(static_cast<HANDLE>(device_), report.data(), report.size()) != 0;
}

}  // namespace loader
