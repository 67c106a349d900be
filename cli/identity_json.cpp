// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/identity_json.h"

#include "loader/app/download_history.h"

namespace cli {

nlohmann::ordered_json IdentityJson(const loader::DeviceIdentity& id) {
    // One shape with the download records, which carry it too.
    return nlohmann::ordered_json::parse(loader::DeviceIdentityJsonText(id));
}

}  // namespace cli
