// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace loader {

// Ports open in this process, so that an interrupt can release them. The serial layer
// registers a descriptor right after opening it and unregisters it once exclusive mode is
// cleared, just before closing it.
void RegisterOpenPort(int fd);
void UnregisterOpenPort(int fd);

// On SIGINT and SIGTERM: stop whatever runs, clear exclusive mode on every open port and close
// it (a pseudo-terminal would otherwise refuse every later ordinary open), write
// "\r\n...Transfer interrupted." to standard error when a port was open, and exit with
// 128 + the signal number (130, 143). For kavlo-cli and kavlo.
void InstallInterruptHandlers();

// Text an interrupt appends to a file before the process ends, as one write (the download
// history's line for a transfer that is cut off): set just before the transfer starts and
// cleared when it ends. Longer texts than a few kilobytes are not kept.
void SetInterruptAppend(const std::string& path, const std::string& text);
void ClearInterruptAppend();

}  // namespace loader
