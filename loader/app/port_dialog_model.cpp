// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/port_dialog_model.h"

#include "loader/link/com_port_path.h"

namespace loader {

namespace {
// Runs parallel to BaudItems: entry i is the rate of list item i, and entry 3 (9600) is the
// fallback.
const int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
const int kBaud9600Index = 3;
}  // namespace

// Items 0 to kMaxComPort-1 are COM1 upwards; an extra port becomes item kMaxComPort, which
// ApplySelection maps back to it.
std::vector<std::string> PortItems(int extraComPort) {
    std::vector<std::string> items;
    for (int n = 1; n <= kMaxComPort; ++n) {
        items.push_back(ComPortName(n));
    }
    if (extraComPort != 0) {
        items.push_back(ComPortName(extraComPort));
    }
    return items;
}

const std::vector<std::string>& BaudItems() {
    static const std::vector<std::string> items = {"1200",  "2400",  "4800",  "9600",
                                                   "19200", "38400", "57600", "115200"};
    return items;
}

const std::vector<std::string>& ParityItems() {
    static const std::vector<std::string> items = {"None", "Odd", "Even", "Mark", "Space"};
    return items;
}

const std::vector<std::string>& DataBitsItems() {
    static const std::vector<std::string> items = {"7", "8"};
    return items;
}

const std::vector<std::string>& StopBitsItems() {
    static const std::vector<std::string> items = {"1", "2"};
    return items;
}

PortDialogSelection SelectionFromSettings(const PortSettings& settings) {
    PortDialogSelection s;
    const int comPort = settings.ComNumber();
    // A port beyond the list selects the extra item, so COM20 gives extraComPort 20 and portIndex
    // kMaxComPort; a number below 1 falls to the first item.
    if (comPort > kMaxComPort) {
        s.extraComPort = comPort;
        s.portIndex = kMaxComPort;
    } else {
        s.portIndex = comPort >= 1 ? comPort - 1 : 0;
    }
    s.baudIndex = kBaud9600Index;
    // A rate that is not in the list keeps the 9600 item; 14400, for example, finds no match.
    for (int i = 0; i < static_cast<int>(std::size(kBauds)); ++i) {
        if (kBauds[i] == settings.BaudRate) {
            s.baudIndex = i;
        }
    }
    // The parity value is used as the item index itself; a value outside None to Space shows as
    // None.
    s.parityIndex = (settings.Parity >= kParityNone && settings.Parity <= kParitySpace)
                        ? settings.Parity
                        : kParityNone;
    // Any data bits other than 7 show as 8, and anything but two stop bits shows as 1.
    s.dataBitsIndex = settings.DataBits == 7 ? 0 : 1;
    s.stopBitsIndex = settings.StopBits == kTwoStopBits ? 1 : 0;
    return s;
}

PortDialogSelection DefaultSelection(int extraComPort) {
    PortDialogSelection s;
    s.extraComPort = extraComPort;
    return s;
}

void ApplySelection(const PortDialogSelection& selection, PortSettings& settings) {
    // The last item maps to the extra port only when one was listed; otherwise the index plus one
    // is the COM number, so item 2 becomes COM3.
    if (selection.portIndex == kMaxComPort && selection.extraComPort != 0) {
        settings.SetComPort(selection.extraComPort);
    } else {
        settings.SetComPort(selection.portIndex + 1);
    }
    // A baud index out of range leaves the current rate as it was.
    if (selection.baudIndex >= 0 && selection.baudIndex < static_cast<int>(std::size(kBauds))) {
        settings.BaudRate = kBauds[selection.baudIndex];
    }
    settings.Parity = selection.parityIndex;
    settings.DataBits = selection.dataBitsIndex == 0 ? 7 : 8;
    settings.StopBits = selection.stopBitsIndex == 1 ? kTwoStopBits : kOneStopBit;
}

}  // namespace loader
