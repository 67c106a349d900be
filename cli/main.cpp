// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/program.h"
#include "loader/link/port_interrupt.h"

int main(int argc, char** argv) {
    // Ctrl+C or SIGTERM during a transfer must not leave the port in exclusive mode.
    loader::InstallInterruptHandlers();
    // File names and texts in UTF-8 whatever the system hands over.
    std::vector<std::string> arguments = cli::PrepareConsole(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    return cli::RunProgram(static_cast<int>(arguments.size()), utf8Argv.data());
}
