// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "loader/link/port_settings.h"

namespace loader {

// The port dialog's five pick-only lists as item indexes. A ComPort above the sixteen
// listed ports (possible only from the file) gets one extra item so it is shown and kept.
struct PortDialogSelection {
    int portIndex = 0;
    int baudIndex = 3;
    int parityIndex = 0;
    int dataBitsIndex = 1;
    int stopBitsIndex = 0;
    int extraComPort = 0;  // 0: no extra item
};

std::vector<std::string> PortItems(int extraComPort);
const std::vector<std::string>& BaudItems();
const std::vector<std::string>& ParityItems();
const std::vector<std::string>& DataBitsItems();
const std::vector<std::string>& StopBitsItems();

// What the dialog shows for the settings.
PortDialogSelection SelectionFromSettings(const PortSettings& settings);
// The factory line settings: COM1, 9600, None, 8, 1 (the extra item stays listed).
PortDialogSelection DefaultSelection(int extraComPort);
// OK: the lists back into the settings (bBrontelK is set by the check box itself).
void ApplySelection(const PortDialogSelection& selection, PortSettings& settings);

}  // namespace loader
