// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/port_choice.h"

#include "common/text_util.h"
#include "loader/app/port_selection.h"
#include "loader/link/port_inventory.h"

namespace cli {

// Matched without case: "AUTO" and "USB:0403:6001" count, while "usb" alone or a COM name does
// not.
bool IsPortChoice(const std::optional<std::string>& port) {
    return port && (common::EqualsNoCase(*port, "auto") ||
                    (port->size() >= 4 && common::EqualsNoCase(port->substr(0, 4), "usb:")));
}

std::optional<std::string> ResolvePortChoice(const std::string& choice,
                                             const loader::PortSettings& settings,
                                             loader::SerialPort& port, common::Clock& clock,
                                             std::string& error) {
    // A new inventory on each call, so the ports present when the command runs are the ones looked
    // at.
    const loader::PortInventory inventory;
    loader::PortPick pick;
    if (common::EqualsNoCase(choice, "auto")) {
        // Only "auto" probes, through the given port and clock, among the candidate ports for
        // these settings; a usb: choice is picked from the inventory alone.
        pick = loader::FindAnsweringPort(loader::CandidatePorts(inventory, settings), settings,
                                         port, clock);
    } else if (const auto spec = loader::ParseUsbPortSpec(choice)) {
        pick = loader::FindUsbPort(inventory, *spec);
    } else {
        // Reached for a "usb:" text that ParseUsbPortSpec rejects.
        error = "write usb:VID:PID or usb:VID:PID:SERIAL, ids in hexadecimal";
        return std::nullopt;
    }
    // A failed pick hands on its own error text.
    if (!pick.Found()) {
        error = pick.error;
        return std::nullopt;
    }
    return pick.path;
}

}  // namespace cli
