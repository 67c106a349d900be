// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/identity_json.h"

#include <string>

namespace cli {

namespace {

std::string Letter(uint8_t letter) {
    return letter == 0 ? "" : std::string(1, char(letter));
}

}  // namespace

nlohmann::ordered_json IdentityJson(const loader::DeviceIdentity& id) {
    return {{"portOpened", id.PortOpened},
            {"connectionLetter", Letter(id.ConnectionLetter)},
            {"versionText", id.VersionText},
            {"infoText", id.InfoText},
            {"firmwareVersion", id.FirmwareVersion},
            {"hardwareWord", id.HardwareWord},
            {"bootloaderState", Letter(id.BootloaderState)},
            {"statusFlags", id.StatusFlags},
            {"suffixText", id.SuffixText}};
}

}  // namespace cli
