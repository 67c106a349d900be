// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// SHA-256 of bytes, for telling files and images apart in records a person keeps.
class Sha256 {
public:
    Sha256();
    void Update(std::string_view bytes);
    void Update(const uint8_t* bytes, size_t size);
    std::array<uint8_t, 32> Finish();

private:
    void Block(const uint8_t* block);
    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;
};

// The digest of bytes as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);
std::string Sha256Hex(const uint8_t* bytes, size_t size);

}  // namespace common
