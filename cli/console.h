// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

namespace cli {

// Makes the console carry UTF-8 and bytes as they are (Windows: the console's code page,
// binary standard streams; elsewhere nothing to do), and returns the program's arguments as
// UTF-8 (Windows hands main() its arguments in the ANSI code page).
std::vector<std::string> PrepareConsole(int argc, char** argv);

// Standard error is a terminal that shows cursor codes and rings the bell.
bool ErrorIsTerminal();
// Standard input is a terminal a person can answer on.
bool InputIsTerminal();
// The columns of the terminal on standard error; 0 when it does not say.
int TerminalColumns();

}  // namespace cli
