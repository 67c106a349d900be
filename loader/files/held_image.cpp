// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/held_image.h"

namespace loader {

namespace {

// Copies the first count elements of bytes onto the end of out, so count must not exceed the
// container's size.
template <typename Bytes>
void Append(std::vector<uint8_t>& out, const Bytes& bytes, size_t count) {
    out.insert(out.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

std::vector<uint8_t> HeldImageBytes(const DeviceFiles& files) {
    std::vector<uint8_t> out;
    switch (files.fileType) {
        case kFileHex:
            // Only the first length bytes of the 8192-byte buffer are sent, so bytes past the
            // image's length never reach the device.
            Append(out, files.hexImage.data, static_cast<size_t>(files.hexImage.length));
            break;
        case kFileCkd:
            Append(out, files.ckdImage.data, static_cast<size_t>(files.ckdImage.length));
            break;
        // The five ROM blocks are laid end to end: 128 + 64 + 512 + 4096 + 512 = 5312 bytes.
        case kFileRom: {
            const RomImage& rom = files.romImage;
            Append(out, rom.advanced, rom.advanced.size());
            Append(out, rom.nv, rom.nv.size());
            Append(out, rom.keyAttributes, rom.keyAttributes.size());
            Append(out, rom.keyData, rom.keyData.size());
            Append(out, rom.screens, rom.screens.size());
            break;
        }
        case kFileUpg:
            Append(out, files.upgradeImage.flash, files.upgradeImage.flash.size());
            break;
        case kFileScn:
            Append(out, files.scannerBlock.data, static_cast<size_t>(files.scannerBlock.length));
            break;
        // kFileNone, or any value outside the enum, leaves out empty.
        default:
            break;
    }
    return out;
}

}  // namespace loader
