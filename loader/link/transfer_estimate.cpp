// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/link/transfer_estimate.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/download_delay.h"
#include "loader/link/firmware_upgrade.h"
#include "loader/link/rom_download.h"
#include "wire/device_commands.h"

namespace loader {

namespace {

constexpr int kUserHeaderPacedBytes = 2 + 2 + 18 + 3;  // 40 10, 40 43, text, 40 45 01
constexpr int kStalePurgeBytes = 64;                   // read before the image, times out
constexpr int kReadMsPerByte = 10;                     // total read time-out per byte
constexpr int kReadIntervalMs = 100;                   // between two bytes of a reply

// The line between loader and device, as the transfers use it: the loader's time, and when
// the line towards the device is free again. Replies leave the device as soon as the last
// byte of their command has arrived.
class Line {
public:
    Line(int baud, common::DownloadDelay delay) : delayMs_(delay.Ms()) { Open(baud); }

    void Open(int baud) {
        byteUs_ = (10 * 1000000.0) / baud;
        toDeviceFreeUs_ = std::max(toDeviceFreeUs_, nowUs_);
        fromDeviceFreeUs_ = nowUs_;
    }
    void WriteRaw(int count) {
        toDeviceFreeUs_ = std::max(nowUs_, toDeviceFreeUs_) + count * byteUs_;
    }
    void Pause(int ms) { nowUs_ += (ms + delayMs_) * 1000.0; }
    void Sleep(int ms) { nowUs_ += ms * 1000.0; }
    void WritePaced(int count) {
        for (int i = 0; i < count; ++i) {
            WriteRaw(1);
            Pause(10);
        }
    }
    // The device answers the bytes written so far with count bytes; returns when the last
    // of them has arrived.
    double Reply(int count) {
        fromDeviceFreeUs_ = std::max(fromDeviceFreeUs_, toDeviceFreeUs_) + count * byteUs_;
        return fromDeviceFreeUs_;
    }
    // A read that ends when the reply's last byte is in.
    void ReadReply(int count) { nowUs_ = std::max(nowUs_, Reply(count)); }
    void ReadReplyByte() {
        Pause(10);
        ReadReply(1);
    }
    // A read of up to count bytes that gets fewer: it ends at the interval time-out after the
    // last byte, or at the total time-out when nothing comes.
    void ReadShort(int count, int got) {
        if (got == 0) {
            nowUs_ += count * kReadMsPerByte * 1000.0;
            return;
        }
        nowUs_ = std::max(nowUs_, Reply(got)) + kReadIntervalMs * 1000.0;
    }
    // The host discards what is still queued towards the device.
    void Purge() { toDeviceFreeUs_ = nowUs_; }
    int64_t Ms() const { return static_cast<int64_t>(nowUs_ / 1000.0 + 0.5); }

private:
    int delayMs_;
    double byteUs_ = 0;
    double nowUs_ = 0;
    double toDeviceFreeUs_ = 0;
    double fromDeviceFreeUs_ = 0;
};

void FlashBlock(Line& line, int count) {
    line.WriteRaw(3);  // erase
    line.ReadReplyByte();
    line.WriteRaw(4 + count);  // load the buffer
    line.ReadReplyByte();
    for (int i = 0; i < count / cmd::kReadBackChunk; ++i) {
        line.WriteRaw(3);
        line.Pause(20);
        line.ReadReply(cmd::kReadBackChunk);
    }
    line.WriteRaw(3);  // program
    line.ReadReplyByte();
    line.WriteRaw(3);  // confirm
    line.ReadReplyByte();
}

// The identification in the bootloader at the fast speed, as the upgrade runs it: the
// info text is taken as shorter than its 32 bytes (so its read waits out the interval), and
// a bootloader version below 4.0 gets no B command.
void FastIdentify(Line& line) {
    line.Open(cmd::kFastBaud);
    line.WritePaced(3);
    line.Pause(10);
    line.Purge();
    line.WritePaced(2);  // connection letter
    line.ReadReplyByte();
    line.Purge();
    line.WritePaced(2);  // version text
    line.Pause(100);
    line.ReadReply(16);
    line.WritePaced(2);  // info text
    line.Pause(100);
    line.ReadShort(32, 16);
    line.WritePaced(2);  // firmware version
    line.ReadReplyByte();
    for (int replyBytes : {2, -1, 6, 8}) {  // hardware word, bootloader state, flags, suffix
        line.WritePaced(2);
        if (replyBytes < 0) {
            line.ReadReplyByte();
        } else {
            line.Pause(100);
            line.ReadReply(replyBytes);
        }
    }
    line.WritePaced(2);  // empty status text
    line.Pause(200);
}

bool IsBlank(const uint8_t* block) {
    return std::all_of(block, block + cmd::kBlockSize, [](uint8_t b) { return b == 0xFF; });
}

}  // namespace

int64_t ExpectedUserImageMs(int length, const PortSettings& settings) {
    Line line(settings.BaudRate, settings.DownloadDelay);
    line.WritePaced(kUserHeaderPacedBytes);
    line.Pause(100);
    line.ReadShort(kStalePurgeBytes, 0);
    for (int i = 0; i < length; ++i) {
        line.WriteRaw(1);
        line.Pause(10);
        line.ReadReply(1);  // the echo
    }
    line.Pause(100);
    line.WritePaced(3);  // echo off
    line.Pause(100);
    line.WritePaced(2);  // empty status text
    line.Pause(100);
    line.WritePaced(static_cast<int>(cmd::kTextLoadComplete.size()));
    line.Pause(500);
    line.WritePaced(2);  // restart
    line.Pause(1000);
    return line.Ms();
}

int64_t ExpectedRomMs(const PortSettings& settings) {
    Line line(settings.BaudRate, settings.DownloadDelay);
    line.WriteRaw(3 + 2 + static_cast<int>(cmd::kTextReceiving.size() + cmd::kRomBanner.size()));
    FlashBlock(line, kRomAdvancedSize);
    FlashBlock(line, kRomNvSize);
    line.WriteRaw(1);  // section mark
    FlashBlock(line, kRomKeyAttributesSize);
    line.WriteRaw(1);
    for (int k = 1; k <= kRomKeyDataBlocks; ++k) {
        line.WriteRaw(1);
        FlashBlock(line, cmd::kBlockSize);
    }
    line.WriteRaw(1);
    FlashBlock(line, kRomScreensSize);
    line.Pause(1000);
    line.WriteRaw(static_cast<int>(cmd::kTextRebooting.size()) + 2);
    line.Pause(200);
    return line.Ms();
}

int64_t ExpectedUpgradeMs(const UpgradeImage& image, const PortSettings& settings,
                          bool inBootloader) {
    Line line(settings.BaudRate, settings.DownloadDelay);
    if (!inBootloader) {
        line.WritePaced(static_cast<int>(cmd::kTextBootloaderStart.size()));
        line.WritePaced(4);  // enter the bootloader, with its guard
        line.ReadReplyByte();
    }
    line.WritePaced(3);  // switch speed
    line.Pause(100);
    line.Open(cmd::kFastBaud);
    line.ReadReplyByte();  // answered at the new speed
    FastIdentify(line);
    line.Open(cmd::kFastBaud);
    line.WritePaced(4);  // erase all, with its guard
    line.ReadReplyByte();
    for (int j = 0; j < kUpgradeBlocks; ++j) {
        line.Sleep(10);
        const uint8_t* block = image.flash.data() + kUpgradeFirstAddress + j * cmd::kBlockSize;
        if (!IsBlank(block)) {
            FlashBlock(line, cmd::kBlockSize);
        }
    }
    line.WritePaced(2);  // restart
    line.Pause(1000);
    return line.Ms();
}

int64_t ExpectedScannerMs(int length, const PortSettings& settings) {
    length = std::clamp(length, 0, kScannerBlockSize);
    Line line(settings.BaudRate, settings.DownloadDelay);
    line.WriteRaw(3 + 2 + static_cast<int>(cmd::kTextRxScanner.size()));
    line.WriteRaw(4 + length);
    line.ReadReplyByte();
    line.WriteRaw(2);  // read back
    line.Pause(100);
    line.ReadReply(length);
    line.WriteRaw(2);  // burn
    line.Pause(100);
    line.ReadReplyByte();
    line.WritePaced(2);  // restart
    line.Pause(1000);
    return line.Ms();
}

std::optional<int64_t> ExpectedDownloadMs(const DeviceFiles& files, const PortSettings& settings,
                                          const DeviceIdentity& identity) {
    switch (files.fileType) {
        case kFileHex:
            return ExpectedUserImageMs(files.hexImage.length, settings);
        case kFileCkd:
            return ExpectedUserImageMs(files.ckdImage.length, settings);
        case kFileRom:
            return ExpectedRomMs(settings);
        case kFileUpg:
            return ExpectedUpgradeMs(
                files.upgradeImage, settings,
                identity.VersionText.find(kBootloaderMarker) != std::string::npos);
        case kFileScn:
            return ExpectedScannerMs(files.scannerBlock.length, settings);
        default:
            return std::nullopt;
    }
}

std::string DurationText(int64_t ms) {
    const int64_t seconds = std::max<int64_t>(0, (ms + 500) / 1000);
    if (seconds < 60) {
        return std::to_string(seconds) + " s";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace loader
