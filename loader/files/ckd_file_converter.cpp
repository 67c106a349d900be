// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/ckd_file_converter.h"

#include <array>
#include <filesystem>
#include <vector>

#include "common/profile_file.h"
#include "common/utf8_path.h"
#include "loader/files/codes_text.h"
#include "loader/files/global_parameters.h"
#include "loader/files/ini_sections.h"

namespace loader {

namespace {

// Keys 0 to 19 are converted; sections KEY20 and up are never read here.
constexpr int kLoaderKeyCount = 20;
constexpr int kLevelLimit = 255;  // what a level block's length byte can describe

// Level block: 0 for none; n + 1, the bytes, 0 below 100 bytes; n and the bytes from 100 on.
void AppendLevelBlock(std::vector<uint8_t>& image, const std::vector<uint8_t>& bytes) {
    const int n = static_cast<int>(bytes.size());
    if (n == 0) {
        image.push_back(0);
        return;
    }
    // Example: 3 bytes give 4, the 3 bytes, 0 (5 bytes in all); 150 bytes give 150 and the 150
    // bytes with no closing 0.
    image.push_back(static_cast<uint8_t>(n < 100 ? n + 1 : n));
    image.insert(image.end(), bytes.begin(), bytes.end());
    if (n < 100) {
        image.push_back(0);
    }
}

}  // namespace

CkdConvertResult ConvertCkdFile(const std::string& path, UserImage& ckdImage,
                                common::ProgressLog& log) {
    std::error_code ec;
    // A folder of that name is no file: it must not convert to the default image.
    if (!std::filesystem::exists(common::Utf8Path(path), ec) ||
        std::filesystem::is_directory(common::Utf8Path(path), ec)) {
        return CkdConvertResult::kMissing;
    }
    // The filesystem check above already turned folders away, which ProfileFile's own existence
    // test is not relied on to do.
    common::ProfileFile ini(path);
    if (!ini.Exists()) {
        return CkdConvertResult::kMissing;
    }
    // A non-empty reason means none of KEY0 to KEY19 or GLOBAL_PARAMETERS is usable, so the file
    // is refused before any parameter is read.
    std::vector<std::string> sections = NumberedSections("KEY", 0, kLoaderKeyCount - 1);
    sections.push_back("GLOBAL_PARAMETERS");
    const std::string nothing = NothingToConvertReason(
        ini, sections,
        "No key definition found: the file has no GLOBAL_PARAMETERS or KEY0 to KEY19 section.");
    if (!nothing.empty()) {
        log.LogProgress(nothing);
        return CkdConvertResult::kNoDefinition;
    }

    // The key records follow the 28-byte global record, whose level-key slots they fill.
    std::array<uint8_t, kGlobalParameterCount> params{};
    FillGlobalParameters(ini, kUserImageParameters, params);
    // The first 28 bytes are held for the global record, which is written only after the loop,
    // once RecordLevelKey has filled its level-key slots from every key.
    std::vector<uint8_t> image(28, 0);

    for (int key = 0; key < kLoaderKeyCount; ++key) {
        const std::string section = "KEY" + std::to_string(key);
        auto read = [&](const char* name) { return ini.ReadInteger(section, name, 0); };
        // A missing KeyType reads as 0, which RecordLevelKey ignores, so such a key takes no
        // shift, toggle or line-edit slot.
        RecordLevelKey(params, read("KeyType"), key);
        std::vector<uint8_t> level1 =
            ConvertCodesText(ini.ReadString(section, "Level_1_Codes", ""));
        std::vector<uint8_t> level2 =
            ConvertCodesText(ini.ReadString(section, "Level_2_Codes", ""));
        // Both levels are checked before anything of this key is appended, and every early return
        // leaves ckdImage untouched.
        for (const auto* level : {&level1, &level2}) {
            if (static_cast<int>(level->size()) > kLevelLimit) {
                log.LogProgress("\r\n" + section + " Level " + (level == &level1 ? "1" : "2") +
                                " has more than 255 bytes.");
                return CkdConvertResult::kTooLarge;
            }
        }
        // Bit 0 says the level has codes, bit 1 auto-repeat, bit 2 send-ASAP; codes plus
        // L1_AutoRepeat=1 give flags1 = 3.
        uint8_t flags1 = (level1.empty() ? 0 : 1) | (read("L1_AutoRepeat") != 0 ? 2 : 0) |
                         (read("L1_SendLineEditKeyASAP") != 0 ? 4 : 0);
        uint8_t flags2 = (level2.empty() ? 0 : 1) | (read("L2_AutoRepeat") != 0 ? 2 : 0) |
                         (read("L2_SendLineEditKeyASAP") != 0 ? 4 : 0);
        const auto keyByte = static_cast<uint8_t>(key);
        // Every key gets a record even without codes: the 6 header bytes plus two empty level
        // blocks make 8 bytes, so 20 empty keys add 160 bytes after the 28.
        image.insert(image.end(), {64, 2, keyByte, flags2, flags1, keyByte});
        AppendLevelBlock(image, level1);
        AppendLevelBlock(image, level2);
        // The size is checked after each key, so conversion stops at the first key that pushes the
        // image past the capacity.
        if (static_cast<int>(image.size()) > kUserImageCapacity) {
            log.LogProgress("\r\nThe definition does not fit in 8192 bytes.");
            return CkdConvertResult::kTooLarge;
        }
    }

    // The global record's header, followed from offset 3 by the parameters that the keys have now
    // completed.
    image[0] = 64;
    image[1] = 1;
    image[2] = 25;
    std::copy(params.begin(), params.end(), image.begin() + 3);
    // Zeroing first clears any bytes beyond the new length that a longer earlier image left
    // behind.
    ckdImage.data.fill(0);
    std::copy(image.begin(), image.end(), ckdImage.data.begin());
    ckdImage.length = static_cast<int>(image.size());
    return CkdConvertResult::kOk;
}

}  // namespace loader
