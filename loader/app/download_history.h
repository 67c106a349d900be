// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace loader {

// One download that ended, as history.jsonl in the data folder keeps it: one JSON object a
// line, appended by the loader window and kavlo-cli alike.
struct DownloadRecord {
    std::string time;           // UTC, ISO 8601: 2026-12-17T11:45:09Z
    std::string program;        // "kavlo" or "kavlo-cli"
    std::string file;           // the path as opened
    int fileType = 0;           // FileType
    std::string fileSha256;     // of the file's bytes; empty when it could not be read again
    std::string imageSha256;    // of the image in memory that was (or would have been) sent
    std::string port;           // as given: "COM3", "/dev/ttyUSB0", "usb:0403:6001", "USB HID"
    std::string portPath;       // as resolved: "/dev/ttyS2"; empty for USB HID and a path
    std::string device;         // identity: connection letter, version text, firmware version
    std::optional<int> result;  // the transfer's number; none when nothing was sent
    bool ok = false;
    std::string reason;  // why it did not succeed; empty on success
    // The CDC serial number written into the image instead of the file's (download
    // --serial-from, the station window); none when the file's own was sent.
    std::optional<int> serial;
};

inline constexpr const char* kHistoryFileName = "history.jsonl";

// history.jsonl in a data folder that ends with a separator.
std::string HistoryPath(const std::string& dataFolder);

// The current time as DownloadRecord::time has it.
std::string HistoryTimeNow();

// Appends the record as one line. The line goes out in one write, after a line end when the
// file's last line lacks one; a write the platform cuts short is taken back, so a line is
// never left half-written. Makes the folder when it is missing. False (error says why) when
// the platform refuses.
bool AppendDownloadRecord(const std::string& path, const DownloadRecord& record,
                          std::string* error = nullptr);

struct HistoryRead {
    std::vector<DownloadRecord> records;  // in file order, oldest first
    std::vector<std::string> notes;       // one per damaged line skipped, naming the line
    std::string error;                    // the file exists but cannot be read
};
// Reads the history; a missing file is an empty one.
HistoryRead ReadDownloadHistory(const std::string& path);

// The last record of an image (by its SHA-256), if any.
std::optional<DownloadRecord> LastDownloadOf(const HistoryRead& history,
                                             const std::string& imageSha256);

// "2026-12-17T11:45:09Z kavlo-cli COM3 (/dev/ttyS2) success  defs.hex" and the like: one line
// for a listing.
std::string HistoryLine(const DownloadRecord& record);

}  // namespace loader
