// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace loader {

// The in-memory device images the loader reads files into and the link layer sends.

inline constexpr int kUserImageCapacity = 8192;

// A user definition image (from a .hex or a .ckd file). The length changes only when a read
// succeeds; after a failed read the buffer may hold new bytes beyond the old length.
struct UserImage {
    std::array<uint8_t, kUserImageCapacity> data{};
    int length = 0;
};

inline constexpr int kRomAdvancedSize = 128;
inline constexpr int kRomNvSize = 64;
inline constexpr int kRomKeyAttributesSize = 512;
inline constexpr int kRomKeyDataSize = 4096;
inline constexpr int kRomScreensSize = 512;

struct RomImage {
    std::array<uint8_t, kRomAdvancedSize> advanced{};
    std::array<uint8_t, kRomNvSize> nv{};
    std::array<uint8_t, kRomKeyAttributesSize> keyAttributes{};
    std::array<uint8_t, kRomKeyDataSize> keyData{};
    std::array<uint8_t, kRomScreensSize> screens{};
    uint8_t hostType = 0;  // HostType as stored at advanced offset 92; 7 means USB CDC
};

inline constexpr int kFlashImageSize = 64000;

struct UpgradeImage {
    std::array<uint8_t, kFlashImageSize> flash{};  // FlashImage
    uint8_t version = 0;                           // UpgradeVersion
    bool needsNewBootloader = false;               // NeedsNewBootloader
};

inline constexpr int kScannerBlockSize = 513;

struct ScannerBlock {
    std::array<uint8_t, kScannerBlockSize> data{};
    int length = 0;
};

// FileType of the loader: the kind of device file held.
enum FileType : int {
    kFileNone = 0,
    kFileHex = 1,
    kFileRom = 2,
    kFileCkd = 3,
    kFileUpg = 4,
    kFileScn = 5,
};

}  // namespace loader
