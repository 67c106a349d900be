// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/app/download_history.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/append_file.h"
#include "common/atomic_file.h"
#include "common/file_read.h"
#include "common/utf8_path.h"

namespace loader {

namespace {

// Keys go in a fixed order because ordered_json keeps insertion order, so every line lists its
// fields alike. A missing result is written as JSON null, while a missing serial leaves the key
// out entirely.
nlohmann::ordered_json ToJson(const DownloadRecord& r) {
    nlohmann::ordered_json json;
    json["time"] = r.time;
    json["program"] = r.program;
    json["file"] = r.file;
    json["fileType"] = r.fileType;
    json["fileSha256"] = r.fileSha256;
    json["imageSha256"] = r.imageSha256;
    json["port"] = r.port;
    json["portPath"] = r.portPath;
    json["device"] = r.device;
    json["result"] = r.result ? nlohmann::ordered_json(*r.result) : nlohmann::ordered_json();
    json["ok"] = r.ok;
    json["reason"] = r.reason;
    if (r.serial) {
        json["serial"] = *r.serial;
    }
    return json;
}

// A missing key or a non-string value gives an empty string. A line with a wrong-typed text field
// therefore still loads instead of being counted as damaged.
std::string Text(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A line is valid only if it is an object with "time" present and "ok" a boolean. Every other
// field falls back: texts to empty, fileType to 0, result and serial to none unless they are
// integers. For example, {"time":"x","ok":true} gives a record with ok true and everything else
// empty.
std::optional<DownloadRecord> FromJson(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("time") || !json.contains("ok") ||
        !json["ok"].is_boolean()) {
        return std::nullopt;
    }
    DownloadRecord r;
    r.time = Text(json, "time");
    r.program = Text(json, "program");
    r.file = Text(json, "file");
    r.fileType = json.value("fileType", 0);
    r.fileSha256 = Text(json, "fileSha256");
    r.imageSha256 = Text(json, "imageSha256");
    r.port = Text(json, "port");
    r.portPath = Text(json, "portPath");
    r.device = Text(json, "device");
    if (json.contains("result") && json["result"].is_number_integer()) {
        r.result = json["result"].get<int>();
    }
    r.ok = json["ok"].get<bool>();
    r.reason = Text(json, "reason");
    if (json.contains("serial") && json["serial"].is_number_integer()) {
        r.serial = json["serial"].get<int>();
    }
    return r;
}

}  // namespace

// This is plain concatenation, so the folder must already end with a separator: "/data/" gives
// "/data/history.jsonl".
std::string HistoryPath(const std::string& dataFolder) {
    return dataFolder + kHistoryFileName;
}

// gmtime_r converts to UTC. The format yields 20 characters ending in 'Z', which fits the 32-byte
// buffer with its terminator.
std::string HistoryTimeNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

bool AppendDownloadRecord(const std::string& path, const DownloadRecord& record,
                          std::string* error) {
    // Every failure path returns through this lambda, which turns an errno into a message naming
    // the path. Callers may pass a null error.
    auto fail = [&](int err) {
        if (error != nullptr) {
            *error = common::FileErrorMessage("Cannot write", path, err);
        }
        return false;
    };
    // ec absorbs directory-creation failures. A folder that still cannot be used shows up as the
    // open failing below.
    std::error_code ec;
    const std::filesystem::path folder = common::Utf8Path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    const int fd = common::OpenForAppending(path);
    if (fd < 0) {
        return fail(errno);
    }
    // Indent -1 dumps the record on one line with no inner newlines. The replace handler
    // substitutes invalid UTF-8 instead of throwing, so a path with bad bytes is still recorded.
    std::string line =
        ToJson(record).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Appended writes go to the end wherever the descriptor was read.
    char last = '\n';
    // Reads the file's final byte. On an empty file the seek fails and last stays '\n', so nothing
    // is added. If an earlier append ended without its line end, a leading '\n' keeps the new
    // record on a line of its own, where it still parses.
    if (::lseek(fd, -1, SEEK_END) >= 0 && ::read(fd, &last, 1) == 1 && last != '\n') {
        line.insert(line.begin(), '\n');  // a damaged last line stays a line of its own
    }
    // The size before writing is the length a short write is truncated back to.
    const auto before = ::lseek(fd, 0, SEEK_END);
    const auto written = ::write(fd, line.data(), static_cast<unsigned>(line.size()));
    // errno is captured at once because ftruncate and close below may overwrite it.
    const int err = errno;
    if (written < 0 || static_cast<size_t>(written) != line.size()) {
        // A positive but short count is undone by truncating to the old size. ENOSPC is reported
        // for it because errno is not set for a short count.
        if (written > 0 && before >= 0) {
            [[maybe_unused]] const int ignored = ::ftruncate(fd, before);
        }
        ::close(fd);
        return fail(written < 0 ? err : ENOSPC);
    }
    if (::close(fd) != 0) {
        return fail(errno);
    }
    return true;
}

// A missing file gives an empty history with no error. An unreadable file gives an error and no
// records. Each line is parsed on its own, so one damaged line costs only itself.
HistoryRead ReadDownloadHistory(const std::string& path) {
    HistoryRead history;
    std::string contents;
    int err = 0;
    const common::FileReadStatus status = common::ReadFileInto(path, contents, &err);
    if (status == common::FileReadStatus::kMissing) {
        return history;
    }
    if (status != common::FileReadStatus::kOk) {
        history.error = common::FileErrorMessage("Cannot read", path, err);
        return history;
    }
    size_t start = 0;
    // Blank lines are counted too, so a note's line number matches the line a text editor shows.
    int lineNo = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) {
            end = contents.size();
        }
        ++lineNo;
        const std::string line = contents.substr(start, end - start);
        // After a last line without '\n', start becomes size+1, which ends the loop. For "a\n" the
        // loop runs once: end=1, then start=2.
        start = end + 1;
        // Lines holding only spaces, tabs or CR are skipped without a note.
        if (line.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
        const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        std::optional<DownloadRecord> record;
        if (!json.is_discarded()) {
            record = FromJson(json);
        }
        if (!record) {
            history.notes.push_back(path + ": line " + std::to_string(lineNo) +
                                    " is damaged and was skipped.");
            continue;
        }
        history.records.push_back(*record);
    }
    return history;
}

// Records are oldest first, so searching from the back returns the newest download of that image.
std::optional<DownloadRecord> LastDownloadOf(const HistoryRead& history,
                                             const std::string& imageSha256) {
    for (auto it = history.records.rbegin(); it != history.records.rend(); ++it) {
        if (it->imageSha256 == imageSha256) {
            return *it;
        }
    }
    return std::nullopt;
}

// The line holds the time, "success" or "failed " padded to the same width, the port or "-", and
// the resolved path in parentheses. It then adds the file, any serial, and on failure the reason
// (or "failed") in brackets.
std::string HistoryLine(const DownloadRecord& r) {
    std::string line = r.time + "  " + (r.ok ? "success" : "failed ");
    line += "  " + (r.port.empty() ? std::string("-") : r.port);
    if (!r.portPath.empty()) {
        line += " (" + r.portPath + ")";
    }
    line += "  " + r.file;
    if (r.serial) {
        line += "  serial " + std::to_string(*r.serial);
    }
    if (!r.ok) {
        line += "  [" + (r.reason.empty() ? std::string("failed") : r.reason) + "]";
    }
    return line;
}

}  // namespace loader
