// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "cli/console.h"

namespace cli {

namespace {

// Supplies the POSIX console helpers: arguments pass through unchanged, the terminal checks use
// isatty, and the column count is cached. resized starts at 1 so the first TerminalColumns call
// measures, and the SIGWINCH handler sets it again so the next call measures anew.
volatile std::sig_atomic_t resized = 1;
int columns = 0;

void OnResize(int) {
    resized = 1;
}

}  // namespace

std::vector<std::string> PrepareConsole(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool ErrorIsTerminal() {
    // An unset, empty or "dumb" TERM counts as no terminal, even on a tty.
    const char* term = std::getenv("TERM");
    return isatty(STDERR_FILENO) != 0 && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

// Asked again only after the terminal says it changed its size.
int TerminalColumns() {
    static const bool watching = [] {
        struct sigaction action {};
        action.sa_handler = OnResize;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return sigaction(SIGWINCH, &action, nullptr) == 0;
    }();
    // If the handler could not be installed, every call measures.
    if (resized != 0 || !watching) {
        resized = 0;
        winsize size{};
        columns = ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    }
    return columns;
}

}  // namespace cli
