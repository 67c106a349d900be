// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/windows_text_win32.h"

#include <cerrno>

namespace common {

// Two passes: the first call, given no buffer, returns the UTF-16 length in wchar_t units, and the
// second fills a string of exactly that size.
std::wstring Widen(const std::string& utf8) {
    // MultiByteToWideChar treats a zero input length as an error, so an empty text returns before
    // it is called.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// The same two passes the other way: the first call counts UTF-8 bytes, and the second writes
// them. Length counts wchar_t units and needs no terminator.
std::string Narrow(const wchar_t* wide, size_t length) {
    if (length == 0) {
        return {};
    }
    const int size = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

std::string Narrow(const std::wstring& wide) {
    return Narrow(wide.data(), wide.size());
}

int ErrnoFromWindowsError(DWORD error) {
    // Several Windows codes fold into one errno each, e.g. ERROR_PATH_NOT_FOUND and
    // ERROR_BAD_NETPATH both give ENOENT, so callers test a single value.
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_PRIVILEGE_NOT_HELD:
            return EPERM;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_BUSY:
        case ERROR_PIPE_BUSY:
            return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_DIRECTORY:
            return EISDIR;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_DEV_NOT_EXIST:
        case ERROR_DEVICE_NOT_CONNECTED:
            return ENODEV;
        // A device that went while it was open (a USB adapter pulled out).
        case ERROR_NOT_READY:
        case ERROR_GEN_FAILURE:
        case ERROR_OPERATION_ABORTED:
            return EIO;
        // Requests the device does not support become ENOTTY, the POSIX code for a control call a
        // device does not handle.
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
            return ENOTTY;
        // Unlisted codes share EIO with the removed-device codes above, so errno does not tell
        // them apart.
        default:
            return EIO;
    }
}

}  // namespace common
