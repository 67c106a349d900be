// SPDX-License-Identifier: GPL-3.0-or-later
// Every image that the editor's export and the loader's .ckd conversion make is a whole image
// by the layout, so the download's check never stops one of ours: on generated definitions,
// on hand-written ones with the loader's own keys, and on the examples.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/progress_log.h"
#include "editor/files/definition_file.h"
#include "editor/files/download_file.h"
#include "editor/model/macro_entry.h"
#include "loader/files/ckd_file_converter.h"
#include "tests/support/base/temp_folder.h"
#include "wire/user_image_layout.h"

namespace wire {
namespace {

class NoLog : public common::ProgressLog {
public:
    void LogProgress(const std::string&) override {}
};

void ExpectWhole(const std::vector<uint8_t>& image, size_t keys) {
    const auto problem = CheckCompleteUserImage(image);
    EXPECT_FALSE(problem) << problem->Describe();
    EXPECT_EQ(WalkUserImage(image).layout.keys.size(), keys);
}

void ExpectConversionWhole(const std::string& ckd) {
    loader::UserImage converted;
    NoLog log;
    ASSERT_EQ(loader::ConvertCkdFile(ckd, converted, log), loader::CkdConvertResult::kOk);
    ExpectWhole({converted.data.begin(), converted.data.begin() + converted.length}, 20);
}

// A definition as a user makes it in the editor: any key types, prefixes, flags and macro
// entries (characters, the prefix itself, delays, beeps, LED commands), filled up to the
// budget or not.
editor::TKeypadClass RandomDefinition(std::mt19937& random) {
    auto pick = [&random](int below) { return static_cast<int>(random() % below); };
    editor::TKeypadClass model;
    const uint8_t prefixes[] = {0x40, 0x40, 0x23, 0x00, 0xFF, 0x01};
    model.SetCmdPrefix(prefixes[pick(6)]);
    model.SetKeyRollOver(static_cast<uint8_t>(1 + pick(6)));
    model.SetCharacterPacing(static_cast<uint8_t>(pick(256)));
    model.SetLEDBehavior(static_cast<uint8_t>(pick(8)));
    model.SetOpMode(static_cast<uint8_t>(pick(2) == 0 ? 0 : 0x30));
    model.SetCdcSerialNo(pick(10000));
    for (int key = 0; key < editor::kKeyCount; ++key) {
        model.SetKey(static_cast<uint8_t>(key));
        model.SetKeytype(static_cast<uint8_t>(pick(3)));
        for (int level = 0; level < editor::kLevelCount; ++level) {
            model.SetLevel(static_cast<uint8_t>(level));
            model.SetCanAutoRepeat(pick(2) == 0);
            const int entries = pick(4) == 0 ? 0 : pick(120);
            int32_t position = 0;
            for (int i = 0; i < entries; ++i) {
                int32_t entry = pick(256);
                switch (pick(8)) {
                    case 0:
                        entry = editor::kDelayBit + pick(256);
                        break;
                    case 1:
                        entry = editor::kBeepBit + pick(256);
                        break;
                    case 2:
                        entry = editor::kCommandBit + 0x08 + pick(3);
                        break;
                    default:
                        break;
                }
                model.InsertByte(position, entry);
            }
        }
    }
    return model;
}

TEST(UserImageProducers, EditorExportAndLoaderConversionOfGeneratedDefinitions) {
    testsupport::TempFolder folder;
    const std::string ckd = folder.File("defs.ckd");
    std::mt19937 random(20261217);
    for (int run = 0; run < 80; ++run) {
        SCOPED_TRACE(run);
        editor::TKeypadClass model = RandomDefinition(random);
        std::filesystem::remove(ckd);
        ASSERT_TRUE(editor::SaveDefinitionFile(model, ckd).Ok());
        ExpectWhole(editor::BuildUserImage(model), 24);
        ExpectConversionWhole(ckd);
    }
}

// The loader reads what the editor never writes: key type 3, the line-edit flags, card
// readers, codes in upper case and levels of 100 to 255 bytes.
TEST(UserImageProducers, LoaderConversionOfItsOwnKeys) {
    testsupport::TempFolder folder;
    std::mt19937 random(317);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        std::string text =
            "[GLOBAL_PARAMETERS]\r\nCardReader_Type=" + std::to_string(random() % 4) +
            "\r\nCommand_Prefix=" + std::to_string(random() % 256) + "\r\n";
        for (int key = 0; key < 24; ++key) {
            text += "[KEY" + std::to_string(key) + "]\r\nKeyType=" + std::to_string(random() % 4) +
                    "\r\nL1_SendLineEditKeyASAP=" + std::to_string(random() % 2) +
                    "\r\nL2_AutoRepeat=" + std::to_string(random() % 2) + "\r\n";
            // Levels up to 255 bytes, yet within the 8192 bytes of an image.
            for (const auto& [codes, most] :
                 {std::pair{"Level_1_Codes=", 256}, std::pair{"Level_2_Codes=", 140}}) {
                const int bytes = random() % 3 == 0 ? 0 : static_cast<int>(random() % most);
                text += codes;
                for (int i = 0; i < bytes; ++i) {
                    text += "0123456789abcdefABCDEF"[random() % 22];
                    text += "0123456789abcdef"[random() % 16];
                }
                text += "\r\n";
            }
        }
        ExpectConversionWhole(folder.Write("loader.ckd", text));
    }
}

TEST(UserImageProducers, Examples) {
    const std::string sample = std::string(BRONTEL_SOURCE_DIR) + "/examples/sample.ckd";
    editor::TKeypadClass model;
    ASSERT_TRUE(editor::LoadDefinitionFile(model, sample).Ok());
    model.ComputeLevelSwitchSlots();
    ExpectWhole(editor::BuildUserImage(model), 24);
    ExpectConversionWhole(sample);
}

}  // namespace
}  // namespace wire
