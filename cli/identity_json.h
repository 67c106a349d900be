// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

#include "loader/link/device_identity.h"

namespace cli {

// A device identity as every JSON of kavlo-cli gives it: letters as one-character strings
// ("" for none), version bytes, the hardware word and the status flags as numbers.
nlohmann::ordered_json IdentityJson(const loader::DeviceIdentity& id);

}  // namespace cli
