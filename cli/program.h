// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace cli {

// kavlo-cli's whole run on a command line: reads the options, runs the command and returns
// the exit status. Output goes to std::cout and std::cerr, so a test can run it in-process.
int RunProgram(int argc, char** argv);

}  // namespace cli
