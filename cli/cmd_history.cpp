// SPDX-License-Identifier: GPL-3.0-or-later
#include <charconv>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "common/data_folder.h"
#include "common/file_read.h"
#include "common/sha256.h"
#include "common/text_util.h"
#include "common/utf8_path.h"
#include "loader/app/download_history.h"

namespace cli {

namespace {

// Makes a path absolute and lexically normal, so ./a.hex and dir/../a.hex compare equal with a
// stored path. Symlinks are not followed, and on an error the path is returned as given.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(common::Utf8Path(path), ec);
    return ec ? path : common::Utf8String(absolute.lexically_normal());
}

// A record is of the file when it names the same path, or held the same bytes (a copy or a
// renamed file).
bool IsOf(const loader::DownloadRecord& record, const std::string& path,
          const std::string& sha256) {
    // An empty sha256, meaning the file could not be read, turns off the byte match, so only the
    // path can match.
    return Absolute(record.file) == Absolute(path) ||
           (!sha256.empty() && record.fileSha256 == sha256);
}

// What history lists: all, or the records that pass every filter given.
struct HistoryFilter {
    // An empty file, since or port, or a false failed, means that filter is off.
    std::string file;
    std::string since;  // as given
    std::string port;
    bool failed = false;
};

// --since as the history's own time text, to compare with: a UTC time as the history writes
// it, cut anywhere after the day (2026-12-17, 2026-12-17T08:00), or an age (30m, 8h, 2d).
// Nothing when it is neither.
std::optional<std::string> SinceTime(const std::string& since) {
    // Age form: a last letter m, h or d after at least one character. from_chars must take every
    // character before that letter, and a leading minus is refused by the amount < 0 check. For
    // 8h, then = now - 8 * 3600 seconds.
    if (since.size() >= 2 && std::string("mhd").find(since.back()) != std::string::npos) {
        int amount = 0;
        const char* last = since.data() + since.size() - 1;
        const auto [end, ec] = std::from_chars(since.data(), last, amount);
        if (ec != std::errc() || end != last || amount < 0) {
            return std::nullopt;
        }
        // unit is int64_t, so amount * unit is computed in 64 bits.
        const int64_t unit = since.back() == 'm' ? 60 : since.back() == 'h' ? 3600 : 86400;
        const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(amount * unit);
        std::tm utc{};
        gmtime_r(&then, &utc);
        char text[32];
        // Formatted in the same dddd-dd-ddTdd:dd:ddZ shape that the pattern below checks.
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
        return std::string(text);
    }
    // 2026-12-17T11:45:09Z, cut after the day, the hour, the minute or the second.
    const std::string pattern = "dddd-dd-ddTdd:dd:ddZ";
    // A text shorter than a day, longer than the pattern, or ending right on a separator (lengths
    // 11, 14 and 17) is refused.
    if (since.size() < 10 || since.size() > pattern.size() || since.size() == 11 ||
        since.size() == 14 || since.size() == 17) {
        return std::nullopt;
    }
    for (size_t i = 0; i < since.size(); ++i) {
        const char c = since[i];
        // Digits are allowed only where the pattern has d; index 10 also takes t or a space, and
        // the Z place also takes z.
        const bool ok = pattern[i] == 'd'   ? c >= '0' && c <= '9'
                        : pattern[i] == 'T' ? c == 'T' || c == 't' || c == ' '
                                            : c == pattern[i] || (pattern[i] == 'Z' && c == 'z');
        if (!ok) {
            return std::nullopt;
        }
    }
    std::string time = since;
    if (time.size() > 10) {
        // The separator is set to T so that a space-separated time compares against the history's
        // text.
        time[10] = 'T';
    }
    // Callers compare this with a record's time as strings. A cut text is a prefix, and a prefix
    // sorts first, so a day-only text lets every record of that day through.
    return time;
}

bool PortMatches(const loader::DownloadRecord& record, const std::string& port) {
    // Matches the port name case-insensitively (COM3 and com3), the device path exactly, or both
    // paths once made absolute; an empty portPath skips the absolute comparison.
    return common::EqualsNoCase(record.port, port) || record.portPath == port ||
           (!record.portPath.empty() && Absolute(record.portPath) == Absolute(port));
}

int RunHistory(const HistoryFilter& filter, bool json) {
    const std::string& file = filter.file;
    std::optional<std::string> since;
    // --since is checked before the history is read, so bad text exits with kExitUsage without
    // touching the file.
    if (!filter.since.empty()) {
        since = SinceTime(filter.since);
        if (!since) {
            std::cerr << "kavlo-cli: --since " << filter.since
                      << ": give a UTC time as the history writes it (2026-12-17, "
                         "2026-12-17T08:00) or an age (30m, 8h, 2d)\n";
            return kExitUsage;
        }
    }
    const std::string path = loader::HistoryPath(common::DataFolder());
    const loader::HistoryRead history = loader::ReadDownloadHistory(path);
    // Notes go to standard error in both modes, and JSON also carries them as the envelope's
    // warnings.
    for (const std::string& note : history.notes) {
        std::cerr << "kavlo-cli: note: " << note << "\n";
    }
    if (!history.error.empty()) {
        std::cerr << "kavlo-cli history: " << history.error << "\n";
        if (json) {
            PrintJson(JsonEnvelope(false, history.error, history.notes));
        }
        return kExitFailed;
    }
    std::string sha256;
    std::string bytes;
    // The hash is taken only when the file reads; a missing file can still match records by path.
    if (!file.empty() && common::ReadFileInto(file, bytes) == common::FileReadStatus::kOk) {
        sha256 = common::Sha256Hex(bytes);
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const loader::DownloadRecord& r : history.records) {
        // A record is skipped when it fails any filter that is set; --failed keeps only records
        // whose ok is false.
        if ((!file.empty() && !IsOf(r, file, sha256)) || (since && r.time < *since) ||
            (!filter.port.empty() && !PortMatches(r, filter.port)) || (filter.failed && r.ok)) {
            continue;
        }
        if (json) {
            nlohmann::ordered_json item = {{"time", r.time},
                                           {"program", r.program},
                                           {"file", r.file},
                                           {"fileType", r.fileType},
                                           {"fileSha256", r.fileSha256},
                                           {"imageSha256", r.imageSha256},
                                           {"port", r.port},
                                           {"portPath", r.portPath},
                                           {"device", r.device}};
            // result and serial are optional and become JSON null when absent.
            item["result"] = r.result ? nlohmann::ordered_json(*r.result) : nullptr;
            item["ok"] = r.ok;
            item["reason"] = r.reason;
            item["serial"] = r.serial ? nlohmann::ordered_json(*r.serial) : nullptr;
            list.push_back(item);
        } else {
            std::cout << loader::HistoryLine(r) << "\n";
        }
    }
    // Text mode prints nothing when no record passes, and the exit is still kExitOk.
    if (json) {
        PrintJson(JsonEnvelope(true, "", history.notes, {{"history", path}, {"downloads", list}}));
    }
    return kExitOk;
}

}  // namespace

void AddHistoryCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // Shared with the Run callback so the Option and Flag fields stay alive until the command
    // runs.
    auto filter = std::make_shared<HistoryFilter>();
    Command cmd = commands.Add(
        "history",
        "List the downloads that ended (window and kavlo-cli, success or failure), oldest first, "
        "from history.jsonl in the data folder: time, result, port as given (and its device "
        "path), file; --json adds the SHA-256 of the file and of the image, the device and the "
        "result number. A damaged line is skipped with a note on standard error");
    cmd.Option("--file", filter->file,
               "Only the downloads of this file (the same path, or the same bytes)");
    cmd.Option("--since", filter->since,
               "Only the downloads since this UTC time (2026-12-17, 2026-12-17T08:00) or "
               "within this age (30m, 8h, 2d)");
    cmd.Option("--port", filter->port,
               "Only the downloads to this port, as given (COM3, usb:...) or as it resolved "
               "(a device path)");
    cmd.Flag("--failed", filter->failed, "Only the downloads that did not succeed");
    cmd.Run([filter, &options, &exitCode] { exitCode = RunHistory(*filter, options.json); });
}

}  // namespace cli
