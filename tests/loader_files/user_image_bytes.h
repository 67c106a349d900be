// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "loader/files/images.h"

namespace loader {

// The bytes a reader put into image, up to its length.
inline std::vector<uint8_t> UserImageBytes(const UserImage& image) {
    return {image.data.begin(), image.data.begin() + image.length};
}

}  // namespace loader
