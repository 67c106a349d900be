// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/download_file.h"

#include <algorithm>
#include <system_error>

#include "common/atomic_file.h"
#include "common/download_delay.h"
#include "common/kavlo_ini.h"
#include "common/profile_file.h"
#include "common/text_util.h"
#include "editor/model/macro_entry.h"

namespace editor {

namespace {

namespace ki = common::kavlo_ini;

constexpr int kLevelLengthWithEnd = 100;

int Bcd(int x) {
    return (x / 10) * 16 + x % 10;
}

uint8_t FlagsByte(const TMacroData& macro, const std::string& codes) {
    if (codes.empty()) {
        return 0;
    }
    return macro.AutoRepeat ? 3 : 1;
}

void AppendLevelBlock(std::vector<uint8_t>& image, std::string codes) {
    if (codes.size() < 2) {
        image.push_back(0);
        return;
    }
    const size_t n = codes.size() / 2;
    image.push_back(static_cast<uint8_t>(n < kLevelLengthWithEnd ? n + 1 : n));
    while (codes.size() >= 2) {
        image.push_back(HexPairValue(codes));
        codes.erase(0, 2);
    }
    if (n < kLevelLengthWithEnd) {
        image.push_back(0);
    }
}

uint8_t LedCode(TLEDBehavior led) {
    return led == ledLevel || led == ledHostCtrl || led == ledPower ? led : 0;
}

}  // namespace

std::vector<uint8_t> BuildUserImage(const TKeypadClass& model) {
    // The serial number is stored as four BCD digits; a value outside 0 to 9999 (the setter
    // does not check) would give bytes that are not BCD.
    const int serial = std::clamp<int>(model.CdcSerialNo(), 0, 9999);
    std::vector<uint8_t> image = {
        model.CmdPrefix(),
        1,
        25,
        200,
        100,
        model.ToggleKey1,
        model.ToggleKey2,
        model.ShiftKey1,
        model.ShiftKey2,
        model.KeyRollOver(),
        255,
        static_cast<uint8_t>(model.CharacterPacing() >> 1),
        LedCode(model.LEDBehavior()),
        model.BaudRate(),
        model.WordFormat(),
        64,
        0,
        0,
        model.OpMode(),
        0,
        0,
        0,
        0,
        0,
        0,
        0,
        static_cast<uint8_t>(Bcd(serial / 100)),
        static_cast<uint8_t>(Bcd(serial % 100)),
    };
    for (int key = 0; key < kKeyCount; ++key) {
        const std::string level1 = model.MakeCodesAt(key, 0);
        const std::string level2 = model.MakeCodesAt(key, 1);
        const auto k = static_cast<uint8_t>(key);
        image.insert(image.end(),
                     {model.CmdPrefix(), 2, k, FlagsByte(model.MacroAt(key, 1), level2),
                      FlagsByte(model.MacroAt(key, 0), level1), k});
        AppendLevelBlock(image, level1);
        AppendLevelBlock(image, level2);
    }
    return image;
}

void WriteHexByte(std::string& out, int value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '"';
    out += kDigits[(value >> 4) & 0x0F];
    out += kDigits[value & 0x0F];
    out += "\"\r\n";
}

uint8_t HexPairValue(const std::string& text) {
    if (text.size() < 2) {
        return 0;
    }
    // MakeCodes text only; a stray character counts 0 rather than a made-up value.
    return static_cast<uint8_t>(std::max(common::HexDigitValue(text[0]), 0) * 16 +
                                std::max(common::HexDigitValue(text[1]), 0));
}

std::string DownloadFileText(const TKeypadClass& model) {
    // The model's 100-byte budget keeps every level far below the 255 bytes a block can
    // describe and the image below the loader's 8192 bytes, so there is nothing to refuse.
    const std::vector<uint8_t> image = BuildUserImage(model);
    std::string text;
    text.reserve(image.size() * 6);
    for (uint8_t byte : image) {
        WriteHexByte(text, byte);
    }
    return text;
}

std::vector<std::string> StoreDownloadDelay(const TKeypadClass& model,
                                            const std::string& kavloIniPath) {
    std::vector<std::string> warnings;
    // The loader downloads with the editor's delay, but only where a port is configured;
    // an absent Kavlo.ini is not created.
    if (!kavloIniPath.empty()) {
        common::ProfileFile ini(kavloIniPath);
        if (ini.Exists() && ini.ReadInteger(ki::kPortSection, ki::kComPort, -1) != -1) {
            // The loader takes the delay within its bounds only; a value from a hand-edited
            // definition beyond them is stored as the loader would use it.
            const int delay = common::DownloadDelay::Clamped(model.DownloadDelay()).Ms();
            if (delay != model.DownloadDelay()) {
                warnings.push_back("The download delay of " +
                                   std::to_string(model.DownloadDelay()) + " ms is outside " +
                                   common::kDownloadDelayRangeText + "; the loader gets " +
                                   std::to_string(delay) + " ms. Set it in Properties.");
            }
            ini.WriteInteger(ki::kPortSection, ki::kDownloadDelay, delay);
            try {
                ini.Save();
            } catch (const std::system_error& e) {
                warnings.push_back(std::string(e.what()) +
                                   ": the download delay was not stored for the loader.");
            }
        }
    }
    return warnings;
}

FileResult ExportDownloadFile(const TKeypadClass& model, const std::string& path,
                              const std::string& kavloIniPath) {
    FileResult result;
    try {
        common::WriteFileAtomically(path, DownloadFileText(model));
    } catch (const std::system_error& e) {
        result.status = FileResult::kFailed;
        result.message = e.what();
        return result;
    }
    result.warnings = StoreDownloadDelay(model, kavloIniPath);
    return result;
}

std::string DownloadPathFor(const std::string& definitionPath) {
    const size_t keep = definitionPath.size() >= 3 ? definitionPath.size() - 3 : 0;
    return definitionPath.substr(0, keep) + "hex";
}

}  // namespace editor
