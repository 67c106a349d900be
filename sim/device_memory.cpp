// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/device_memory.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "common/profile_file.h"

namespace sim {

namespace {

constexpr const char* kUserSection = "User";
constexpr const char* kScannerSection = "Scanner";
constexpr const char* kFlashSection = "Flash";

// Writes two upper-case digits per byte, so {0x0A, 0xFF} gives "0AFF".
std::string ToHex(const uint8_t* data, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 0x0F];
    }
    return text;
}

// An odd length, or any pair that is not two hex digits, rejects the whole text; end != last
// catches a pair such as "1G" that parses only in part.
std::optional<std::vector<uint8_t>> FromHex(const std::string& text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const char* last = text.data() + i + 2;
        auto [end, ec] = std::from_chars(text.data() + i, last, value, 16);
        if (ec != std::errc() || end != last) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

// Block 10 gives "Block0A".
std::string BlockKey(int block) {
    char key[16];
    std::snprintf(key, sizeof key, "Block%02X", block);
    return key;
}

// Reads one Length/Data section; a missing section is an empty area.
bool ReadArea(const common::ProfileFile& file, const char* section, size_t capacity,
              std::vector<uint8_t>& area, std::string& error) {
    area.clear();
    if (!file.SectionExists(section)) {
        return true;
    }
    // A missing Length reads as -1 and fails; the length must lie within capacity and match the
    // number of decoded bytes.
    int length = file.ReadInteger(section, "Length", -1);
    auto data = FromHex(file.ReadString(section, "Data", ""));
    if (length < 0 || static_cast<size_t>(length) > capacity || !data ||
        data->size() != static_cast<size_t>(length)) {
        error = std::string("bad [") + section + "] section";
        return false;
    }
    area = std::move(*data);
    return true;
}

}  // namespace

DeviceMemory::DeviceMemory() {
    // Erased flash reads as all 0xFF, as blank cells do on real flash.
    flash_.fill(0xFF);
}

void DeviceMemory::EraseBlock(int block) {
    // A block outside the flash is ignored and leaves revision_ unchanged.
    if (block >= 0 && block < kFlashBlocks) {
        std::fill_n(flash_.begin() + block * kFlashBlockSize, kFlashBlockSize, 0xFF);
        ++revision_;
    }
}

void DeviceMemory::EraseFlash() {
    flash_.fill(0xFF);
    ++revision_;
}

// Programming ANDs, so bits only go from 1 to 0: 0xF0 written over 0x3C leaves 0x30, and only an
// erase sets them again. Bytes past the end of flash are dropped.
void DeviceMemory::Program(int address, const uint8_t* data, int count) {
    for (int i = 0; i < count && address + i < kFlashSize; ++i) {
        flash_[address + i] &= data[i];
    }
    ++revision_;
}

bool DeviceMemory::BlockBlank(int block) const {
    auto first = flash_.begin() + block * kFlashBlockSize;
    return std::all_of(first, first + kFlashBlockSize, [](uint8_t b) { return b == 0xFF; });
}

void DeviceMemory::SetUser(std::vector<uint8_t> image) {
    // An image longer than the area is cut to kUserAreaSize, not refused.
    if (image.size() > kUserAreaSize) {
        image.resize(kUserAreaSize);
    }
    user_ = std::move(image);
    ++revision_;
}

void DeviceMemory::SetScanner(std::vector<uint8_t> settings) {
    if (settings.size() > kScannerAreaSize) {
        settings.resize(kScannerAreaSize);
    }
    scanner_ = std::move(settings);
    ++revision_;
}

// Only non-blank blocks are written; Load leaves absent blocks erased, so a mostly empty flash
// gives a small file.
void DeviceMemory::Save(const std::string& path) const {
    common::ProfileFile file;
    file.WriteInteger(kUserSection, "Length", static_cast<int>(user_.size()));
    file.WriteString(kUserSection, "Data", ToHex(user_.data(), user_.size()));
    file.WriteInteger(kScannerSection, "Length", static_cast<int>(scanner_.size()));
    file.WriteString(kScannerSection, "Data", ToHex(scanner_.data(), scanner_.size()));
    file.WriteString(kFlashSection, "Blocks", std::to_string(kFlashBlocks));
    for (int block = 0; block < kFlashBlocks; ++block) {
        if (!BlockBlank(block)) {
            file.WriteString(kFlashSection, BlockKey(block),
                             ToHex(flash_.data() + block * kFlashBlockSize, kFlashBlockSize));
        }
    }
    // The file is built empty and its whole text is handed to the target, so only what was written
    // above goes into it.
    common::ProfileFile target(path);
    target.SetText(file.Text());
    target.Save();
}

bool DeviceMemory::Load(const std::string& path, std::string& error) {
    // Whatever the outcome, the memories change: the count goes on from where it was.
    const uint64_t revision = revision_ + 1;
    *this = DeviceMemory();
    revision_ = revision;
    common::ProfileFile file(path);
    // After the reset above, a missing file leaves the memories erased and empty, not as they were
    // before.
    if (!file.Exists()) {
        error = "cannot read " + path;
        return false;
    }
    // Parsing goes into a separate object, so a bad section or block never leaves part of the file
    // in *this.
    DeviceMemory loaded;
    bool ok = ReadArea(file, kUserSection, kUserAreaSize, loaded.user_, error) &&
              ReadArea(file, kScannerSection, kScannerAreaSize, loaded.scanner_, error);
    // Absent block keys stay erased; the first bad block stops the loop.
    for (int block = 0; ok && block < kFlashBlocks; ++block) {
        auto text = file.Find(kFlashSection, BlockKey(block));
        if (!text) {
            continue;
        }
        auto data = FromHex(*text);
        if (!data || data->size() != kFlashBlockSize) {
            error = "bad flash block " + BlockKey(block);
            ok = false;
            break;
        }
        std::copy(data->begin(), data->end(), loaded.flash_.begin() + block * kFlashBlockSize);
    }
    if (!ok) {
        // The path goes in front of the section or block error, as in "<path>: bad [User]
        // section".
        error = path + ": " + error;
        return false;
    }
    *this = std::move(loaded);
    // The move brings loaded's own count, so the count taken at the start is put back.
    revision_ = revision;
    return true;
}

}  // namespace sim
