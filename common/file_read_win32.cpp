// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "common/atomic_file.h"
#include "common/file_read.h"
#include "common/windows_text_win32.h"

namespace common {

namespace {

// Closes the handle when it goes out of scope, unless it is INVALID_HANDLE_VALUE.
class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) {
            CloseHandle(h_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return h_; }

private:
    HANDLE h_;
};

constexpr DWORD kChunk = 64 * 1024;

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // False when the attributes cannot be read, such as for a missing path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

FileReadStatus ReadFileInto(const std::string& path, std::string& contents, int* error) {
    auto fail = [error](FileReadStatus status, int err) {
        if (error != nullptr) {
            *error = err;
        }
        return status;
    };
    const std::wstring wide = Widen(path);
    // Checked first: CreateFileW without FILE_FLAG_BACKUP_SEMANTICS does not open a folder, and
    // this gives a clear EISDIR instead.
    if (IsFolder(wide)) {
        return fail(FileReadStatus::kFolder, EISDIR);
    }
    // Others may go on reading and writing it, as with an ordinary open elsewhere.
    Handle file(CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        const int err = ErrnoFromWindowsError(GetLastError());
        return fail(err == ENOENT ? FileReadStatus::kMissing : FileReadStatus::kCannotOpen, err);
    }
    std::string out;
    LARGE_INTEGER size{};
    // Only a disk file's size is used; pipes and character devices start empty and grow chunk by
    // chunk.
    if (GetFileType(file.Get()) == FILE_TYPE_DISK && GetFileSizeEx(file.Get(), &size)) {
        out.resize(static_cast<size_t>(size.QuadPart));
    }
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            out.resize(got + kChunk);
        }
        DWORD n = 0;
        // Each read asks at most 64 KiB: a 200 KiB file reads 64, 64, 64 and 8 KiB, then grows and
        // reads 0.
        const DWORD room = static_cast<DWORD>(std::min<size_t>(out.size() - got, kChunk));
        if (!ReadFile(file.Get(), out.data() + got, room, &n, nullptr)) {
            const DWORD code = GetLastError();
            // A closed pipe or an end-of-file error means the data has ended, not that it failed.
            if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
                break;
            }
            return fail(FileReadStatus::kReadError, ErrnoFromWindowsError(code));
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    // Trims the unused room left by the last growth.
    out.resize(got);
    contents = std::move(out);
    if (error != nullptr) {
        *error = 0;
    }
    return FileReadStatus::kOk;
}

std::string UserFileProblem(const std::string& path) {
    const std::wstring wide = Widen(path);
    if (IsFolder(wide)) {
        return FileErrorMessage("Cannot read", path, EISDIR);
    }
    const Handle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        return FileErrorMessage("Cannot read", path, ErrnoFromWindowsError(GetLastError()));
    }
    // A pipe or device is not read here, so no byte is taken from it before the real read.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return {};
    }
    LARGE_INTEGER size{};
    // If the size cannot be read, the size check is skipped and the one-byte read decides.
    if (GetFileSizeEx(file.Get(), &size) &&
        static_cast<uint64_t>(size.QuadPart) > kDeviceFileCapBytes) {
        return FileTooLargeMessage(path);
    }
    char byte = 0;
    DWORD n = 0;
    // A file that opens but fails on its first read is reported now, before any command uses it.
    if (!ReadFile(file.Get(), &byte, 1, &n, nullptr)) {
        return FileErrorMessage("Cannot read", path, ErrnoFromWindowsError(GetLastError()));
    }
    return {};
}

bool ExceedsDeviceFileCap(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    // Joins the two 32-bit halves of the size into one 64-bit value.
    const uint64_t size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return size > kDeviceFileCapBytes;
}

}  // namespace common
