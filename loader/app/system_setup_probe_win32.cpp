// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <cerrno>
#include <memory>

#include "common/windows_text_win32.h"
#include "loader/app/system_setup_probe.h"
#include "loader/link/system_devices.h"

namespace loader {

// Windows has no device groups or device nodes to own: what the checks ask about them
// answers "none", and the port and folder questions go to the system.
bool SystemSetupProbe::IsRoot() {
    // Always false: there is no root user to report here.
    return false;
}

std::string SystemSetupProbe::UserName() {
    wchar_t name[256];
    DWORD size = sizeof name / sizeof name[0];
    // On success size counts the characters written including the terminating null, so size - 1 is
    // the name's length.
    return GetUserNameW(name, &size) ? common::Narrow(name, size > 0 ? size - 1 : 0)
                                     : std::string();
}

std::vector<std::string> SystemSetupProbe::ProcessGroups() {
    // Empty, like OwnerGroup below, so SerialGroups falls back to kSerialGroup.
    return {};
}

std::vector<std::string> SystemSetupProbe::GroupMembers(const std::string&) {
    return {};
}

std::string SystemSetupProbe::OwnerGroup(const std::string&) {
    return {};
}

int SystemSetupProbe::OpenError(const std::string& path, bool serial) {
    if (serial) {
        const std::unique_ptr<SerialPort> port = NewSystemSerialPort();
        return port->Probe(path) ? 0 : port->LastOpenError();
    }
    const std::unique_ptr<HidBackend> hid = NewSystemHidBackend();
    // When the HID backend cannot be bound, the node is reported as ENOENT, which CheckDevices
    // shows through strerror with the re-plug fix.
    if (!hid->Bind()) {
        return ENOENT;
    }
    const int error = hid->Probe(path);
    hid->Unbind();
    return error;
}

int SystemSetupProbe::AccessError(const std::string& path) {
    const std::wstring wide = common::Widen(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return common::ErrnoFromWindowsError(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        // For a file only the read-only attribute is tested.
        return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? EACCES : 0;
    }
    // A folder: may a file be made in it?
    wchar_t probe[MAX_PATH];
    // With 0 as the unique value, GetTempFileNameW creates the file, so this tests real write
    // access to the folder. The file is deleted right after.
    if (GetTempFileNameW(wide.c_str(), L"kav", 0, probe) == 0) {
        return common::ErrnoFromWindowsError(GetLastError());
    }
    DeleteFileW(probe);
    return 0;
}

bool SystemSetupProbe::Exists(const std::string& path) {
    return GetFileAttributesW(common::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SystemSetupProbe::ProcessRunning(const std::string& name) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return false;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    bool found = false;
    // Stops at the first match. The name is compared, case-insensitively, with the executable file
    // name as the snapshot lists it.
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry)) {
        found = _wcsicmp(entry.szExeFile, common::Widen(name).c_str()) == 0;
    }
    CloseHandle(snapshot);
    return found;
}

bool SystemSetupProbe::LibraryLoads(const std::string& name) {
    // Loaded and freed at once; only whether it loads is reported.
    HMODULE library = LoadLibraryW(common::Widen(name).c_str());
    if (library == nullptr) {
        return false;
    }
    FreeLibrary(library);
    return true;
}

}  // namespace loader
