// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/upgrade_file_reader.h"

#include <cstdio>
#include <string_view>

#include "loader/files/bit_permutation.h"
#include "loader/files/file_bytes.h"
#include "loader/files/hex_scan.h"

namespace loader {

namespace {

constexpr size_t kReadTitleMax = 127;

std::string Hex4(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// A cursor over the file's bytes with the reads the format is defined by.
class UpgradeText {
public:
    explicit UpgradeText(const std::string& bytes) : bytes_(bytes) {}

    // Up to 127 bytes up to and including the first line end; empty at the end of the file.
    std::string ReadTitle() {
        size_t end = bytes_.find('\n', pos_);
        end = end == std::string::npos ? bytes_.size() : end + 1;
        end = std::min(end, pos_ + kReadTitleMax);
        std::string title = bytes_.substr(pos_, end - pos_);
        pos_ = end;
        return title;
    }

    enum class Match { kValue, kMismatch, kEndOfFile };

    // The pattern "Checksum = 0x%04X": a blank matches any white space, none included.
    Match ReadChecksum(uint32_t& value) {
        for (const char* p = kUpgradeChecksumFormat; *p != '%'; ++p) {
            if (*p == ' ') {
                SkipSpace();
                continue;
            }
            if (pos_ >= bytes_.size()) {
                return Match::kEndOfFile;
            }
            if (bytes_[pos_] != *p) {
                return Match::kMismatch;
            }
            ++pos_;
        }
        SkipSpace();
        if (pos_ >= bytes_.size()) {
            return Match::kEndOfFile;
        }
        HexScan scan = ScanHex(std::string_view(bytes_).substr(pos_), 4);
        pos_ += scan.end;
        if (!scan.ok) {
            return pos_ >= bytes_.size() ? Match::kEndOfFile : Match::kMismatch;
        }
        value = scan.value;
        return Match::kValue;
    }

    // Skips up to and including the next ':'; false at the end of the file.
    bool SkipToRecord() {
        size_t colon = bytes_.find(':', pos_);
        if (colon == std::string::npos) {
            pos_ = bytes_.size();
            return false;
        }
        pos_ = colon + 1;
        return true;
    }

    // Two characters scanned as "%x" scans them, 0 when they hold no digit; false when the
    // file ends inside them.
    bool ReadPair(uint8_t& value) {
        if (pos_ + 2 > bytes_.size()) {
            return false;
        }
        HexScan scan = ScanHex(std::string_view(bytes_).substr(pos_, 2));
        value = scan.ok ? static_cast<uint8_t>(scan.value) : 0;
        pos_ += 2;
        return true;
    }

private:
    void SkipSpace() {
        while (pos_ < bytes_.size() && IsScanSpace(bytes_[pos_])) {
            ++pos_;
        }
    }

    const std::string& bytes_;
    size_t pos_ = 0;
};

// Reads the records up to the end record; returns kOk or the failing result.
UpgradeReadResult ReadRecords(UpgradeText& text, UpgradeImage& upgrade, common::ProgressLog& log) {
    for (;;) {
        if (!text.SkipToRecord()) {
            return UpgradeReadResult::kNoEndRecord;
        }
        uint8_t count, high, low, type;
        if (!text.ReadPair(count) || !text.ReadPair(high) || !text.ReadPair(low) ||
            !text.ReadPair(type)) {
            return UpgradeReadResult::kNoEndRecord;
        }
        uint8_t sum = count + high + low + type;
        const int address = high * 256 + low;
        if (type == 0x00) {
            if (address < kUpgradeLowestAddress || address > kUpgradeHighestAddress) {
                return UpgradeReadResult::kAddressOutOfRange;
            }
            if (address > kUpgradeNewBootloaderAbove) {
                upgrade.needsNewBootloader = true;
            }
            if (address + count - 1 > kUpgradeHighestAddress) {
                log.LogProgress("\r\nRecord at " + Hex4(address) + " runs past " +
                                Hex4(kUpgradeHighestAddress) + ".");
                return UpgradeReadResult::kRecordRunsPastEnd;
            }
        } else if (type != 0x01) {
            return UpgradeReadResult::kRecordType;
        }
        for (int i = 0; i < count; ++i) {
            uint8_t b;
            if (!text.ReadPair(b)) {
                return UpgradeReadResult::kNoEndRecord;
            }
            sum += b;
            if (type == 0x00) {
                upgrade.flash[address + i] = b;
            }
        }
        uint8_t checksum;
        if (!text.ReadPair(checksum)) {
            return UpgradeReadResult::kNoEndRecord;
        }
        sum += checksum;
        if (sum != 0) {
            return UpgradeReadResult::kRecordChecksum;
        }
        if (type == 0x01) {
            return UpgradeReadResult::kOk;
        }
    }
}

// Sums P over the image, setting the version at 0x3FFF; versions below 6.0 end at 0x7FFF.
uint16_t ImageChecksum(UpgradeImage& upgrade) {
    uint32_t sum = 0;
    int last = kFlashImageSize - 1;
    for (int address = 0; address <= last; ++address) {
        const uint8_t b = PermuteUpgradeByte(upgrade.flash[address]);
        sum += b;
        if (address == kUpgradeVersionAddress) {
            upgrade.version = b;
            if (b < kUpgradeFullImageVersion) {
                last = kUpgradeShortImageEnd;
            }
        }
    }
    return static_cast<uint16_t>(sum);
}

}  // namespace

UpgradeReadResult ReadUpgradeFile(const std::string& path, UpgradeImage& upgrade,
                                  common::ProgressLog& log) {
    upgrade.needsNewBootloader = false;
    std::string bytes;
    switch (ReadFileBytes(path, bytes)) {
        case FileBytesStatus::kOk:
            break;
        case FileBytesStatus::kMissing:
            return UpgradeReadResult::kMissing;
        case FileBytesStatus::kCannotOpen:
        case FileBytesStatus::kReadError:
            return UpgradeReadResult::kCannotOpen;
    }
    upgrade.flash.fill(0xFF);
    UpgradeText text(bytes);
    const std::string title = text.ReadTitle();
    if (!title.empty()) {
        log.LogProgress("\r\n..." + title);
    }
    uint32_t expected = 0;
    if (text.ReadChecksum(expected) == UpgradeText::Match::kMismatch) {
        log.LogProgress("\r\nError reading file checksum");
        return UpgradeReadResult::kNoChecksum;
    }
    // A file that ends before the checksum could be matched fails below: no end record.
    if (UpgradeReadResult result = ReadRecords(text, upgrade, log);
        result != UpgradeReadResult::kOk) {
        return result;
    }
    return ImageChecksum(upgrade) == expected ? UpgradeReadResult::kOk
                                              : UpgradeReadResult::kImageChecksumWrong;
}

}  // namespace loader
