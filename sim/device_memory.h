// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kFlashBlockSize = 512;
inline constexpr int kFlashBlocks = 128;  // 64 KiB, block numbers 0x00 to 0x7F
inline constexpr int kFlashSize = kFlashBlockSize * kFlashBlocks;
inline constexpr int kUserAreaSize = 8192;
inline constexpr int kScannerAreaSize = 1024;

// The device's non-volatile memories: the flash (application and ROM settings), the user
// area with the user definition image, and the burnt scanner settings. Blank flash reads
// 0xFF.
class DeviceMemory {
public:
    DeviceMemory();

    std::array<uint8_t, kFlashSize>& Flash() { return flash_; }
    const std::array<uint8_t, kFlashSize>& Flash() const { return flash_; }
    void EraseBlock(int block);
    void EraseFlash();
    // Programs like flash: bits can only be cleared, so an unerased block keeps its zeros.
    void Program(int address, const uint8_t* data, int count);
    bool BlockBlank(int block) const;

    const std::vector<uint8_t>& User() const { return user_; }
    void SetUser(std::vector<uint8_t> image);
    bool UserBlank() const { return user_.empty(); }

    const std::vector<uint8_t>& Scanner() const { return scanner_; }
    void SetScanner(std::vector<uint8_t> settings);

    // Counts the changes made through the operations above, so whoever keeps a copy of the
    // memories knows when it is out of date. Writes through Flash() are not counted.
    uint64_t Revision() const { return revision_; }

    // Writes the memories as an INI text file (replaced atomically): [User] and [Scanner]
    // with Length and Data, [Flash] with one BlockNN key per block that is not blank, data in
    // upper-case hexadecimal. Throws std::system_error when the file cannot be written.
    void Save(const std::string& path) const;
    // Reads a file written by Save. False (and the memories left blank) when it is not
    // readable or not such a file; error says why.
    bool Load(const std::string& path, std::string& error);

private:
    std::array<uint8_t, kFlashSize> flash_;
    std::vector<uint8_t> user_;
    std::vector<uint8_t> scanner_;
    uint64_t revision_ = 0;
};

}  // namespace sim
