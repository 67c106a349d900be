// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

namespace common {

// Text is UTF-8 inside the programs; the system's wide calls get UTF-16 at the edge.
std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
std::string Narrow(const wchar_t* wide, size_t length);

// The errno value that says the same as a Windows error code, so that one classifier and
// one wording serve every platform (ERROR_FILE_NOT_FOUND -> ENOENT, ERROR_ACCESS_DENIED ->
// EACCES, ERROR_DISK_FULL -> ENOSPC ...). Codes without a counterpart become EIO.
int ErrnoFromWindowsError(DWORD error);

}  // namespace common
