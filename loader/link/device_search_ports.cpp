// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/device_search_ports.h"

#include "loader/link/com_port_path.h"

namespace loader {

std::vector<ComPortState> SurveyComPorts(SerialPort& port, const PortSettings& settings) {
    std::vector<ComPortState> states;
    for (int n = 1; n <= kMaxComPort; ++n) {
        ComPortState state;
        state.comPort = n;
        state.path = ComPortOpenName(n, settings.PortPaths);
        // A probe is made only while port is not open. If it is open, every number comes out
        // unavailable with whatever LastOpenError holds.
        state.available = !port.IsOpen() && port.Probe(state.path);
        // 0 for a port that opened; otherwise the errno of the failed probe.
        state.error = state.available ? 0 : port.LastOpenError();
        states.push_back(state);
    }
    return states;
}

// A value outside the named cases falls through to "not found", the same text as kNotFound.
const char* HidFindStatusName(HidFindStatus status) {
    switch (status) {
        case HidFindStatus::kFound:
            return "found";
        case HidFindStatus::kPermissionDenied:
            return "permission denied";
        case HidFindStatus::kNoLibrary:
            return "no library";
        case HidFindStatus::kNotFound:
            break;
    }
    return "not found";
}

}  // namespace loader
