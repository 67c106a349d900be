// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "common/utf8_path.h"
#include "loader/app/download_history.h"

namespace cli {

namespace {

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(common::Utf8Path(path), ec);
    return ec ? path : common::Utf8String(absolute.lexically_normal());
}

// A record is of the file when it names the same path, or held the same bytes (a copy or a
// renamed file).
bool IsOf(const loader::DownloadRecord& record, const std::string& path,
          const std::string& sha256) {
    return Absolute(record.file) == Absolute(path) ||
           (!sha256.empty() && record.fileSha256 == sha256);
}

int RunHistory(const std::string& file, bool json) {
    const std::string path = loader::HistoryPath(common::DataFolder());
    const loader::HistoryRead history = loader::ReadDownloadHistory(path);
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
    if (!file.empty() && common::ReadFileInto(file, bytes) == common::FileReadStatus::kOk) {
        sha256 = common::Sha256Hex(bytes);
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const loader::DownloadRecord& r : history.records) {
        if (!file.empty() && !IsOf(r, file, sha256)) {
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
            item["result"] = r.result ? nlohmann::ordered_json(*r.result) : nullptr;
            item["ok"] = r.ok;
            item["reason"] = r.reason;
            list.push_back(item);
        } else {
            std::cout << loader::HistoryLine(r) << "\n";
        }
    }
    if (json) {
        PrintJson(JsonEnvelope(true, "", history.notes, {{"history", path}, {"downloads", list}}));
    }
    return kExitOk;
}

}  // namespace

void AddHistoryCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    auto file = std::make_shared<std::string>();
    Command cmd = commands.Add(
        "history",
        "List the downloads that ended (window and kavlo-cli, success or failure), oldest first, "
        "from history.jsonl in the data folder: time, result, port as given (and its device "
        "path), file; --json adds the SHA-256 of the file and of the image, the device and the "
        "result number. A damaged line is skipped with a note on standard error");
    cmd.Option("--file", *file,
               "Only the downloads of this file (the same path, or the same bytes)");
    cmd.Run([file, &options, &exitCode] { exitCode = RunHistory(*file, options.json); });
}

}  // namespace cli
