// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "common/append_file.h"
#include "common/windows_text_win32.h"

namespace common {

int OpenForAppending(const std::string& path) {
    // The UTF-8 path is widened for _wopen; _O_BINARY stops CRLF translation, and _O_NOINHERIT
    // keeps the descriptor from child programs.
    return _wopen(Widen(path).c_str(), _O_RDWR | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}

}  // namespace common
