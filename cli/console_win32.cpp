// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>

#include "cli/console.h"
#include "common/windows_text_win32.h"

namespace cli {

namespace {

// Tells a console from a redirected stream: GetConsoleMode fails on a handle for a file or a pipe,
// so a nonzero result means a console is behind it.
bool IsConsole(DWORD stream) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(stream), &mode) != 0;
}

}  // namespace

std::vector<std::string> PrepareConsole(int argc, char** argv) {
    // Output and input code pages both become UTF-8, so text printed in UTF-8 and text typed at a
    // prompt come through unchanged.
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    // The same bytes as on every other system: LF line ends, no translation.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The bar's cursor codes: consoles of Windows 10 and later understand them once asked.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // The mode is changed only when stderr is a console; on a pipe or file GetConsoleMode fails
    // and nothing is set.
    if (GetConsoleMode(error, &mode)) {
        SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
    std::vector<std::string> arguments;
    int count = 0;
    // The wide command line is split again and each argument narrowed to UTF-8, since the narrow
    // argv holds the ANSI code page's bytes.
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count); wide != nullptr) {
        for (int i = 0; i < count; ++i) {
            arguments.push_back(common::Narrow(wide[i], wcslen(wide[i])));
        }
        // The array from CommandLineToArgvW is freed with LocalFree, as that API requires.
        LocalFree(wide);
    }
    // The narrow argv is used as it is when splitting failed or gave no arguments.
    if (arguments.empty()) {
        arguments.assign(argv, argv + argc);
    }
    return arguments;
}

bool ErrorIsTerminal() {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // A console counts as a terminal only if the VT flag is really set, so a console that refused
    // it in PrepareConsole gets no cursor codes.
    return GetConsoleMode(error, &mode) != 0 && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

bool InputIsTerminal() {
    return IsConsole(STD_INPUT_HANDLE);
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        return 0;
    }
    // Width of the visible window, not of the buffer: Left 0 and Right 119 give 120 columns; 0
    // when stderr is no console.
    return info.srWindow.Right - info.srWindow.Left + 1;
}

}  // namespace cli
