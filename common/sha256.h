// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace common {

// The SHA-256 digest of the bytes as 64 lower-case hexadecimal digits: what sha256sum prints,
// so a log line can be checked against the file on disk.
std::string Sha256Hex(const uint8_t* data, size_t size);
inline std::string Sha256Hex(const std::string& bytes) {
    return Sha256Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace common
