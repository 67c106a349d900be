// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/hid_hidapi_backend.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cwchar>

namespace loader {

// hidapi's types as this file declares them (the library is loaded at run time, its header is
// not needed). A named namespace: the backend's function table holds them, and an anonymous
// one would give that table internal parts wherever this file is compiled along with others.
namespace hidapi {

// The leading part of hidapi's enumeration record, as far as the link pointer; later
// library versions only append fields after it.
struct HidapiDeviceInfo {
    char* path;
    unsigned short vendorId;
    unsigned short productId;
    wchar_t* serialNumber;
    unsigned short releaseNumber;
    wchar_t* manufacturer;
    wchar_t* product;
    unsigned short usagePage;
    unsigned short usage;
    int interfaceNumber;
    HidapiDeviceInfo* next;
};

using InitFn = int (*)();
using ExitFn = int (*)();
using EnumerateFn = HidapiDeviceInfo* (*)(unsigned short, unsigned short);
using FreeEnumerationFn = void (*)(HidapiDeviceInfo*);
using OpenPathFn = void* (*)(const char*);
using CloseFn = void (*)(void*);
using SendFeatureFn = int (*)(void*, const unsigned char*, size_t);
using GetFeatureFn = int (*)(void*, unsigned char*, size_t);

}  // namespace hidapi

namespace {

template <typename Fn>
bool Resolve(void* library, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(library, name));
    return fn != nullptr;
}

}  // namespace

struct HidapiBackend::Functions {
    hidapi::InitFn init = nullptr;
    hidapi::ExitFn exit = nullptr;
    hidapi::EnumerateFn enumerate = nullptr;
    hidapi::FreeEnumerationFn freeEnumeration = nullptr;
    hidapi::OpenPathFn openPath = nullptr;
    hidapi::CloseFn close = nullptr;
    hidapi::SendFeatureFn sendFeature = nullptr;
    hidapi::GetFeatureFn getFeature = nullptr;

    bool ResolveAll(void* library) {
        return Resolve(library, "hid_init", init) && Resolve(library, "hid_exit", exit) &&
               Resolve(library, "hid_enumerate", enumerate) &&
               Resolve(library, "hid_free_enumeration", freeEnumeration) &&
               Resolve(library, "hid_open_path", openPath) &&
               Resolve(library, "hid_close", close) &&
               Resolve(library, "hid_send_feature_report", sendFeature) &&
               Resolve(library, "hid_get_feature_report", getFeature);
    }
};

HidapiBackend::HidapiBackend(std::string library) : libraryName_(std::move(library)) {}

HidapiBackend::~HidapiBackend() {
    Unbind();
}

bool HidapiBackend::Bind() {
    if (IsBound()) {
        return true;
    }
    void* library = dlopen(libraryName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return false;
    }
    auto* functions = new Functions;
    if (!functions->ResolveAll(library) || functions->init() != 0) {
        delete functions;
        dlclose(library);
        return false;
    }
    library_ = library;
    functions_ = functions;
    return true;
}

void HidapiBackend::Unbind() {
    if (!IsBound()) {
        return;
    }
    // A handle left open would outlive the code that closes it.
    Close();
    functions_->exit();
    Release();
}

void HidapiBackend::Release() {
    delete functions_;
    functions_ = nullptr;
    dlclose(library_);
    library_ = nullptr;
}

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate(uint16_t vendorId, uint16_t productId) {
    std::vector<HidInterfaceInfo> found;
    if (!IsBound()) {
        return found;
    }
    hidapi::HidapiDeviceInfo* list = functions_->enumerate(vendorId, productId);
    for (hidapi::HidapiDeviceInfo* info = list; info != nullptr; info = info->next) {
        found.push_back({info->path != nullptr ? info->path : "", info->vendorId, info->productId});
    }
    if (list != nullptr) {
        functions_->freeEnumeration(list);
    }
    return found;
}

void* HidapiBackend::OpenPath(const std::string& path, int& error) {
    error = 0;
    if (!IsBound() || path.empty()) {
        error = ENOENT;
        return nullptr;
    }
    errno = 0;
    void* device = functions_->openPath(path.c_str());
    if (device == nullptr) {
        error = errno != 0 ? errno : EIO;
        // hidapi's own error reporting may have replaced errno; the node itself tells whether
        // this user lacks the rights (the case the udev rule is for).
        if (access(path.c_str(), R_OK | W_OK) != 0) {
            error = errno;
        }
    }
    return device;
}

int HidapiBackend::Probe(const std::string& path) {
    int error = 0;
    void* device = OpenPath(path, error);
    if (device != nullptr) {
        functions_->close(device);
    }
    return error;
}

bool HidapiBackend::Open(const std::string& path) {
    if (IsOpen()) {
        return false;
    }
    device_ = OpenPath(path, lastOpenError_);
    return device_ != nullptr;
}

void HidapiBackend::Close() {
    if (device_ != nullptr && IsBound()) {
        functions_->close(device_);
    }
    device_ = nullptr;
}

bool HidapiBackend::SetFeature(const HidReport& report) {
    if (!IsOpen()) {
        return false;
    }
    return functions_->sendFeature(device_, report.data(), report.size()) >= 0;
}

bool HidapiBackend::GetFeature(HidReport& report) {
    if (!IsOpen()) {
        return false;
    }
    // The count includes the report id byte; a report must at least carry that.
    return functions_->getFeature(device_, report.data(), report.size()) > 0;
}

}  // namespace loader
