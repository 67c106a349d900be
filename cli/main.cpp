// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/program.h"
#include "loader/link/port_interrupt.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM during a transfer must not leave the port in exclusive mode.
    loader::InstallInterruptHandlers();
    return cli::RunProgram(argc, argv);
}
