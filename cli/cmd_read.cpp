// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "cli/commands.h"
#include "cli/json_output.h"
#include "loader/files/device_file_reader.h"
#include "loader/files/held_image.h"

namespace cli {

namespace {

// Log lines go to stderr as they come, as the loader's window shows them.
class StderrLog : public common::ProgressLog {
public:
    // Adds the read command, which opens a device file through the loader's OpenDeviceFile and
    // reports what it held. StderrLog echoes each log line to stderr at once and also keeps the
    // whole log, so the JSON result can carry it. ReadJson turns the outcome and the filled
    // DeviceFiles into data. The file type and log are always included and the result number when
    // there is one. The image bytes, as lowercase hex in a shape chosen by the file type, are
    // included only on success. Without --json a successful read prints nothing to stdout; the log
    // on stderr is the text output.
    void LogProgress(const std::string& text) override {
        std::cerr << text << std::flush;
        text_ += text;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Writes two lowercase hex digits per byte, high nibble first; e.g. {0x0A, 0xFF} gives "0aff", and
// an empty span gives "".
std::string HexBytes(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

// The kind's name, as its extension without the dot; "" for none.
const char* FileTypeName(loader::FileType type) {
    switch (type) {
        case loader::kFileHex:
            return "hex";
        case loader::kFileRom:
            return "rom";
        case loader::kFileCkd:
            return "ckd";
        case loader::kFileUpg:
            return "upg";
        case loader::kFileScn:
            return "scn";
        default:
            return "";
    }
}

nlohmann::ordered_json ReadJson(const loader::OpenFileOutcome& outcome,
                                const loader::DeviceFiles& files, const std::string& log) {
    nlohmann::ordered_json json;
    // Type, result and log are written before the success check, so a failed read still reports
    // them.
    json["fileType"] = static_cast<int>(files.fileType);
    json["fileTypeName"] = FileTypeName(files.fileType);
    if (outcome.result) {
        json["result"] = loader::ErrorNumber(*outcome.result);
    }
    json["log"] = log;
    if (!outcome.Succeeded()) {
        return json;
    }
    // bytes counts what HeldImageBytes gives for the files, while the image keys below hold only
    // each image's first length bytes.
    json["bytes"] = loader::HeldImageBytes(files).size();
    auto image = [](const loader::UserImage& i) {
        // length is cast to size_t, so it must be non-negative and no larger than data.
        return HexBytes(std::span(i.data.data(), static_cast<size_t>(i.length)));
    };
    // The shape follows outcome.fileType, not the files.fileType written above.
    switch (outcome.fileType) {
        case loader::kFileHex:
            json["image"] = image(files.hexImage);
            break;
        case loader::kFileCkd:
            json["image"] = image(files.ckdImage);
            break;
        case loader::kFileScn:
            json["scanner"] = HexBytes(std::span(files.scannerBlock.data.data(),
                                                 static_cast<size_t>(files.scannerBlock.length)));
            break;
        case loader::kFileRom: {
            const loader::RomImage& rom = files.romImage;
            json["rom"] = {{"advanced", HexBytes(rom.advanced)},
                           {"nv", HexBytes(rom.nv)},
                           {"keyAttributes", HexBytes(rom.keyAttributes)},
                           {"keyData", HexBytes(rom.keyData)},
                           {"screens", HexBytes(rom.screens)},
                           {"hostType", rom.hostType}};
            break;
        }
        case loader::kFileUpg: {
            const loader::UpgradeImage& upg = files.upgradeImage;
            json["upgrade"] = {{"version", upg.version},
                               {"needsNewBootloader", upg.needsNewBootloader},
                               {"flash", HexBytes(upg.flash)}};
            break;
        }
        case loader::kFileNone:
            break;
    }
    return json;
}

int RunRead(const std::string& path, const CliOptions& options) {
    const bool json = options.json;
    auto files = std::make_unique<loader::DeviceFiles>();
    StderrLog log;
    loader::OpenFileOutcome outcome =
        loader::OpenDeviceFile(path, loader::OpenOrigin::kOpenCommand, *files, log);
    // Ends the log's last line on stderr, whatever the outcome.
    std::cerr << "\n";
    if (!outcome.Succeeded()) {
        // The failure report carries the JSON of what was read, including the whole log.
        return ReportFailure(options, "kavlo-cli", loader::FailureKind::kFile, outcome.problem, {},
                             ReadJson(outcome, *files, log.Text()));
    }
    if (json) {
        // The log is 8-bit text; bytes that are not UTF-8 (a title line, say) become U+FFFD.
        PrintJson(JsonEnvelope(outcome.Succeeded(), outcome.problem, {},
                               ReadJson(outcome, *files, log.Text())));
    }
    return outcome.Succeeded() ? kExitOk : kExitFailed;
}

}  // namespace

void AddReadCommand(CommandSet& commands, const CliOptions& options, int& exitCode) {
    // Shared so the path outlives this function; the callback reads it when the command runs.
    auto path = std::make_shared<std::string>();
    Command cmd = commands.Add(
        "read", "Read a device file (.hex .ckd .rom .upg .scn) as the loader's Open File does");
    cmd.Argument("FILE", *path, "The device file; the extension picks the reader");
    cmd.Run([path, &options, &exitCode] { exitCode = RunRead(*path, options); });
}

}  // namespace cli
