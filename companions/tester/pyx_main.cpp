// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/tester/tester_window.h"

int main(int argc, char** argv) {
    // Starts the tester in serial mode, listening on a COM port.
    return companions::RunTester(argc, argv, companions::TesterSource::kSerial);
}
