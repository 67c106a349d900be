// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/same_path.h"

namespace common {

bool SamePathText(const std::string& a, const std::string& b) {
    return a == b;
}

}  // namespace common
