// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <span>
#include <string_view>

#include "common/file_read.h"
#include "common/sha256.h"
#include "common/utf8_path.h"
#include "loader/app/download_history.h"
#include "loader/app/loader_commands.h"

namespace loader {

namespace {

// Hashes the image as held in memory rather than the file, so identical content from differently
// named files gives the same digest. User images and the scanner block hash only their first
// length bytes. An unknown type gives an empty string.
std::string ImageDigest(const DeviceFiles& files, int fileType) {
    auto user = [](const UserImage& image) {
        return common::Sha256Hex(image.data.data(), static_cast<size_t>(image.length));
    };
    switch (fileType) {
        case kFileHex:
            return user(files.hexImage);
        case kFileCkd:
            return user(files.ckdImage);
        // The ROM digest covers the five regions in this order. Changing the order changes every
        // ROM digest, and earlier history entries would no longer match. Hex is lowercase, high
        // nibble first, two characters per byte.
        case kFileRom: {
            const RomImage& rom = files.romImage;
            common::Sha256 hash;
            hash.Update(rom.advanced.data(), rom.advanced.size());
            hash.Update(rom.nv.data(), rom.nv.size());
            hash.Update(rom.keyAttributes.data(), rom.keyAttributes.size());
            hash.Update(rom.keyData.data(), rom.keyData.size());
            hash.Update(rom.screens.data(), rom.screens.size());
            std::string hex;
            static constexpr char kDigits[] = "0123456789abcdef";
            for (uint8_t b : hash.Finish()) {
                hex += kDigits[b >> 4];
                hex += kDigits[b & 15];
            }
            return hex;
        }
        case kFileUpg:
            return common::Sha256Hex(files.upgradeImage.flash.data(),
                                     files.upgradeImage.flash.size());
        case kFileScn:
            return common::Sha256Hex(files.scannerBlock.data.data(),
                                     static_cast<size_t>(files.scannerBlock.length));
        default:
            return {};
    }
}

// A ConnectionLetter of 0 is taken as no identity and recorded as empty text. Otherwise the text
// is the letter, the version text when present, then ", firmware " and the hex byte.
std::string DeviceText(const DeviceIdentity& id) {
    if (id.ConnectionLetter == 0) {
        return {};
    }
    std::string text(1, static_cast<char>(id.ConnectionLetter));
    if (!id.VersionText.empty()) {
        text += " " + id.VersionText;
    }
    text += ", firmware " + HexByte(id.FirmwareVersion);
    return text;
}

}  // namespace

// Types outside kFileNone+1..kFileScn are ignored. The slot is reset first, so an unreadable file
// leaves no hashes from a previous file of the same type. This must run after the image is loaded
// into state_.Files, since imageSha256 hashes it.
void LoaderCommands::NoteOpenedFile(const std::string& path, int fileType) {
    if (fileType <= kFileNone || fileType > kFileScn) {
        return;
    }
    OpenedFile& opened = opened_[static_cast<size_t>(fileType)];
    opened = {};
    if (path.empty()) {
        return;
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(common::Utf8Path(path), ec);
    // If absolute() fails, the path is kept as given.
    opened.path = ec ? path : common::Utf8String(absolute.lexically_normal());
    std::string bytes;
    if (common::ReadFileInto(path, bytes) == common::FileReadStatus::kOk) {
        opened.fileSha256 = common::Sha256Hex(bytes);
    }
    opened.imageSha256 = ImageDigest(state_.Files, fileType);
    // The whole history is read on each open only to log the last download of this image.
    const HistoryRead history = ReadDownloadHistory(HistoryPath(paths_.dataFolder));
    const std::optional<DownloadRecord> last = LastDownloadOf(history, opened.imageSha256);
    if (last) {
        std::string line = "\r\n(This image was last downloaded " + last->time;
        if (!last->port.empty()) {
            line += " to " + last->port;
        }
        line += last->ok
                    ? ": success.)"
                    : ": failed" + (last->reason.empty() ? "" : " (" + last->reason + ")") + ".)";
        log_.LogProgress(line);
    }
}

// Recording after the transfer means every Download call, succeeded or failed, leaves a history
// line.
DownloadOutcome LoaderCommands::Download() {
    DownloadOutcome outcome = DownloadHeldFile();
    RecordDownload(outcome);
    return outcome;
}

void LoaderCommands::RecordDownload(const DownloadOutcome& outcome) {
    const int type = state_.Files.fileType;
    // The same range check as NoteOpenedFile keeps the opened_ index valid.
    if (type <= kFileNone || type > kFileScn || dryRun_) {
        return;  // no file, or a dry run: nothing was meant to go anywhere
    }
    const OpenedFile& opened = opened_[static_cast<size_t>(type)];
    DownloadRecord record;
    record.time = HistoryTimeNow();
    record.program = programName_;
    record.file = opened.path;
    record.fileType = type;
    record.fileSha256 = opened.fileSha256;
    record.imageSha256 = opened.imageSha256;
    if (state_.Settings.bBrontelK) {
        record.port = "USB HID";
    } else if (state_.Settings.HasPort()) {
        // Named as the user gave it (COM3, a path, usb:...), with what it resolved to.
        const PortTarget& port = state_.Settings.Port;
        record.port = port.given;
        if (port.path != port.given) {
            record.portPath = port.path;
        }
    }
    record.device = DeviceText(state_.Identity);
    record.result = outcome.ResultNumber();
    // The number the keypad may now hold: only once bytes carrying it went out.
    if (cdcSerial_ && (type == kFileHex || type == kFileCkd) && outcome.result &&
        !outcome.result->PortNotAvailable()) {
        record.serial = cdcSerial_;
    }
    record.ok = outcome.Succeeded();
    if (!record.ok) {
        // Uses the failure text set during the command, or "not sent" when none was set.
        record.reason = failure_.empty() ? std::string("not sent") : failure_;
    }
    std::string error;
    // A history write failure is only logged. The outcome returned to the caller is unaffected.
    if (!AppendDownloadRecord(HistoryPath(paths_.dataFolder), record, &error)) {
        log_.LogProgress("\r\n(The download history was not written: " + error + ".)");
    }
}

}  // namespace loader
