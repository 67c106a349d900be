// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <cerrno>
#include <memory>
#include <random>

#include "common/atomic_commit.h"
#include "common/atomic_file.h"
#include "common/exit_hold_win32.h"
#include "common/windows_text_win32.h"

namespace common {

namespace {

// Sits between "." plus the file's name and "<pid>-<six characters>" in each temporary name;
// RemoveStaleTemporaries parses whatever follows it.
constexpr const wchar_t* kTempTag = L".saving-";

struct Target {
    std::wstring path;
    std::wstring folder;  // with its trailing separator, or empty for the working folder
    std::wstring name;
};

Target Split(const std::string& path) {
    Target target;
    target.path = Widen(path);
    // Splits at the last backslash, slash or drive colon: "a\b\defs.ckd" gives folder "a\b\" and
    // name "defs.ckd", and "C:defs.ckd" gives folder "C:".
    const size_t slash = target.path.find_last_of(L"\\/:");
    target.folder = slash == std::wstring::npos ? L"" : target.path.substr(0, slash + 1);
    target.name = slash == std::wstring::npos ? target.path : target.path.substr(slash + 1);
    return target;
}

// ".defs.ckd.saving-" : a process id and six random characters follow.
std::wstring TempPrefix(const Target& target) {
    return L"." + target.name + kTempTag;
}

bool ProcessAlive(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        // Access denied means the process exists; any other failure counts as gone.
        return GetLastError() == ERROR_ACCESS_DENIED;  // someone else's, still running
    }
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// Removes temporary files of this file left by a save that was killed: those whose writer
// process is gone. A save running in another process keeps its own.
void RemoveStaleTemporaries(const Target& target, const std::wstring& prefix) {
    WIN32_FIND_DATAW found{};
    // Lists this file's temporaries only, since the pattern is folder, prefix and "*".
    HANDLE search = FindFirstFileW((target.folder + prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring rest = std::wstring(found.cFileName).substr(prefix.size());
        const size_t dash = rest.find(L'-');
        // Keeps only "<digits>-<six characters>": for "1234-aB3xY9" the dash is at 4, the size is
        // 11 = 4 + 7, and the first non-digit is the dash.
        if (dash == 0 || dash == std::wstring::npos || rest.size() != dash + 7 ||
            rest.find_first_not_of(L"0123456789") != dash) {
            continue;
        }
        // wcstoul stops at the dash, so only the process id is read.
        const unsigned long pid = std::wcstoul(rest.c_str(), nullptr, 10);
        if (!ProcessAlive(static_cast<DWORD>(pid))) {
            // The result is not checked; a file that stays behind is tried again by the next save
            // of this file.
            DeleteFileW((target.folder + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::wstring RandomTail() {
    static constexpr wchar_t kLetters[] =
        L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::wstring tail;
    for (int i = 0; i < 6; ++i) {
        // The divisor is 62, the letter count without the terminating null.
        tail += kLetters[device() % (sizeof kLetters / sizeof kLetters[0] - 1)];
    }
    return tail;
}

// One file's replacement: its contents written in full to a temporary file beside it, which
// Commit puts in the file's place. Removed again when not committed.
class Replacement {
public:
    Replacement(const std::string& path, const std::string& contents) : path_(path) {
        const Target target = Split(path);
        target_ = target.path;
        const DWORD attributes = GetFileAttributesW(target_.c_str());
        // A read-only target is refused with EACCES before any temporary file exists.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
            throw FileError(EACCES, "Cannot write \"" + path + "\": the file is read-only");
        }
        // Decides whether Commit tries ReplaceFileW first.
        exists_ = attributes != INVALID_FILE_ATTRIBUTES;
        const std::wstring prefix = TempPrefix(target);
        RemoveStaleTemporaries(target, prefix);
        HANDLE file = INVALID_HANDLE_VALUE;
        // Up to 8 names are tried; only a name clash (ERROR_FILE_EXISTS) leads to another try.
        for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
            temp_ = target.folder + prefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    RandomTail();
            // CREATE_NEW never opens someone else's file, and share mode 0 keeps others out while
            // it is written.
            file = CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
                break;
            }
        }
        if (file == INVALID_HANDLE_VALUE) {
            // Cleared so that the destructor never deletes a name this object did not create.
            temp_.clear();
            Fail(GetLastError());
        }
        const char* p = contents.data();
        size_t left = contents.size();
        while (left > 0) {
            DWORD n = 0;
            // Each WriteFile gets at most 1 GiB, which fits a DWORD: 3 GiB of contents takes at
            // least three writes.
            const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
            if (!WriteFile(file, p, chunk, &n, nullptr)) {
                const DWORD error = GetLastError();
                CloseHandle(file);
                Fail(error);
            }
            p += n;
            left -= n;
        }
        // Flushed before Commit puts the file in place, so the target never names a file whose
        // contents are still unwritten.
        if (!FlushFileBuffers(file)) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            Fail(error);
        }
        CloseHandle(file);
    }
    ~Replacement() {
        if (!temp_.empty()) {
            DeleteFileW(temp_.c_str());
        }
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    const std::string& Path() const { return path_; }

    // ReplaceFileW keeps what the old file had besides its contents (its security, its
    // creation time, its links from the shell); a new file is moved into place.
    void Commit() {
        // Skipped when the file did not exist at construction; when ReplaceFileW fails,
        // MoveFileExW replaces whatever is there and, with WRITE_THROUGH, returns only once the
        // move is on disk.
        bool done = exists_ && ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr,
                                            REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        if (!done) {
            done = MoveFileExW(temp_.c_str(), target_.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        }
        if (!done) {
            Fail(GetLastError());
        }
        // The temporary now is the target, so the destructor must leave it alone.
        temp_.clear();
    }

private:
    [[noreturn]] void Fail(DWORD error) const {
        const int err = ErrnoFromWindowsError(error);
        // The Windows error becomes an errno value for FileError and its message.
        throw FileError(err, FileErrorMessage("Cannot write", path_, err));
    }

    std::string path_;
    std::wstring target_;
    std::wstring temp_;
    bool exists_ = false;
};

}  // namespace

void WriteFilesAtomically(const std::vector<FileContents>& files) {
    // Held for the whole of CommitTogether, so WaitForExitHolds in the Ctrl+C handler waits until
    // the temporaries are gone.
    const ExitHold hold;
    CommitTogether<Replacement>(files);
}

}  // namespace common
