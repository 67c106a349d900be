// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/rom_file_converter.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/profile_file.h"
#include "common/utf8_path.h"
#include "loader/files/codes_text.h"
#include "loader/files/display_text.h"
#include "loader/files/global_parameters.h"
#include "loader/files/ini_sections.h"
#include "loader/files/low_byte.h"

namespace loader {

namespace {

// Eight screen records of 64 bytes exactly fill the 512-byte screens block.
constexpr int kRomKeyCount = 20;
constexpr int kScreenCount = 8;
constexpr int kScreenRecordSize = 64;
// The offset inside a display field where the second line starts.
constexpr int kOneLinePosition = 16;

// Stores value high byte first. For example, 1000 is stored as 0x03, 0xE8.
template <size_t N>
void Put16(std::array<uint8_t, N>& block, int offset, int value) {
    block[offset] = LowByte(value >> 8);
    block[offset + 1] = LowByte(value);
}

// The caller must keep offset plus kDisplayFieldSize inside the block.
template <size_t N>
std::span<uint8_t, kDisplayFieldSize> Field(std::array<uint8_t, N>& block, int offset) {
    return std::span<uint8_t, kDisplayFieldSize>(block.data() + offset, kDisplayFieldSize);
}

// A failure reason for the log, or nothing.
using Refusal = std::optional<std::string>;

// The converter holds a reference to the INI file, which must outlive it.
class RomConverter {
public:
    explicit RomConverter(const common::ProfileFile& ini) : ini_(ini) {}

    // The global parameters are filled before the keys because FillKeys reads the macro length and
    // level-1 length from them, and RecordLevelKey writes level keys back into them. On a refusal,
    // rom is left partly filled and the caller discards it.
    Refusal Convert(RomImage& rom) {
        FillAdvanced(rom);
        // The 25 parameters go to nv offsets 2 to 26, behind the two header bytes written next.
        GlobalParameters params(rom.nv.data() + 2, kGlobalParameterCount);
        FillGlobalParameters(ini_, kRomNvParameters, params);
        rom.nv[0] = 0x15;
        rom.nv[1] = 0xEE;
        if (Refusal r = FillKeys(rom, params)) {
            return r;
        }
        return FillScreens(rom);
    }

private:
    int Int(const std::string& section, const char* key, int def) const {
        return ini_.ReadInteger(section, key, def);
    }
    bool Flag(const std::string& section, const char* key) const {
        return ini_.ReadInteger(section, key, 0) != 0;
    }
    std::string Text(const std::string& section, const char* key, const char* def) const {
        return DisplayText(ini_.ReadString(section, key, def));
    }

    void FillAdvanced(RomImage& rom) const {
        const std::string s = "ADVANCED_PARAMETERS";
        auto& a = rom.advanced;
        a[0] = 0x15;
        a[1] = 0x1D;
        a[2] = 0x80;
        // When screens are enabled, the start screen number is offset by 64. For example,
        // StartScreen 2 stores 66; when disabled, 0 is stored.
        a[3] = Flag(s, "ScreenEnable") ? LowByte(int64_t{Int(s, "StartScreen", 0)} + 64) : 0;
        a[4] = LowByte(Int(s, "bHostEcho", 0));
        a[5] = LowByte(Int(s, "MaskChar", 0));
        a[6] = LowByte(Int(s, "CalcPrefix", 0));
        a[7] = LowByte(Int(s, "CalcStart", 0));
        a[8] = LowByte(Int(s, "CalcSuffix", 0));
        // lcdSize is stored and also decides whether the messages below are cut to one line.
        const int lcdSize = Int(s, "LcdSize", 32);
        a[9] = LowByte(lcdSize);
        FillMessage(a, 10, lcdSize, Text(s, "SignOnMsgLine1", "% No Sign-On Msg %"),
                    Text(s, "SignOnMsgLine2", "% in ROM file.   %"));
        Put16(a, 43, Int(s, "TSignOnHold", 1000));
        a[45] = LowByte(Int(s, "CursorStyle", 15));
        a[46] = LowByte(Int(s, "ScrollWrap", 0));
        Put16(a, 47, Int(s, "TBeepError", 200));
        Put16(a, 49, Int(s, "TBeepChirp", 10));
        Put16(a, 51, Int(s, "TBeepCardOK", 100));
        a[53] = LowByte(Int(s, "CardBaudRate", 3));
        a[54] = LowByte(Int(s, "CardWordFormat", 144));
        FillMessage(a, 55, lcdSize, Text(s, "CardReadMsgLine1", "%No Card Read Msg%"),
                    Text(s, "CardReadMsgLine2", "%in ROM file.    %"));
        Put16(a, 88, Int(s, "TCardReadHold", 1000));
        a[90] = LowByte(Int(s, "CardStartDelim", 0));
        a[91] = LowByte(Int(s, "CardEndDelim", 0));
        rom.hostType = LowByte(Int(s, "HostType", 0));
        a[92] = rom.hostType;
        a[93] = LowByte(Int(s, "DeviceType", 0));
        Put16(a, 94, Int(s, "ECR_Mode", 0));
        // Up to 8 characters as they stand, ending at a NUL; the 0 after them is already there.
        const std::string ecr = ini_.ReadString(s, "ECR_String", "");
        // At most 8 characters go to bytes 96 to 103, and the copy stops early at a NUL.
        for (size_t i = 0; i < ecr.size() && i < 8 && ecr[i] != '\0'; ++i) {
            a[96 + i] = static_cast<uint8_t>(ecr[i]);
        }
        a[105] = LowByte(Int(s, "LcdXlate", 0));
        a[106] = LowByte(Int(s, "LcdBrightness", 9));
    }

    // A message of the advanced block; on a 16-character display a blank second line is cut
    // off by a 0 so the device shows one line.
    static void FillMessage(std::array<uint8_t, kRomAdvancedSize>& a, int offset, int lcdSize,
                            const std::string& line1, const std::string& line2) {
        auto field = Field(a, offset);
        FillDisplayField(field, line1, line2);
        // The byte right after the field is a 0 terminator.
        a[offset + kDisplayFieldSize] = 0;
        // The cut is made only when every position from 16 to the field's end is a space.
        if (lcdSize == 16 && std::all_of(field.begin() + kOneLinePosition, field.end(),
                                         [](uint8_t c) { return c == ' '; })) {
            field[kOneLinePosition] = 0;
        }
    }

    Refusal FillKeys(RomImage& rom, GlobalParameters params) const {
        // Each key owns macroLength bytes of keyData starting at macroLength * key. Level 1 takes
        // the first level1Length bytes of that area and level 2 takes the rest.
        const int macroLength = params[kParamMacroLength];
        const int level1Length = params[kParamLevel1Length];
        // For example, with macro 32 and level 1 at 20, the slots are 20 and 12, and key 3's codes
        // start at 96 and 116. A level-1 length above the macro length is clamped, which leaves
        // level 2 no room.
        const int level1Slot = std::min(level1Length, macroLength);
        const int level2Slot = std::max(0, macroLength - level1Length);
        for (int key = 0; key < kRomKeyCount; ++key) {
            const std::string s = "KEY" + std::to_string(key);
            // This writes into params, which is the nv block, before the key's codes are checked.
            RecordLevelKey(params, Int(s, "KeyType", 0), key);
            const auto level1 = ConvertCodesText(ini_.ReadString(s, "Level_1_Codes", ""));
            const auto level2 = ConvertCodesText(ini_.ReadString(s, "Level_2_Codes", ""));
            const int start1 = macroLength * key;
            const int start2 = start1 + level1Length;
            const int n1 = static_cast<int>(level1.size());
            const int n2 = static_cast<int>(level2.size());
            if (n1 > level1Slot) {
                return s + " Level 1 codes are longer than their slot of " +
                       std::to_string(level1Slot) + " bytes.";
            }
            if (n2 > level2Slot) {
                return s + " Level 2 codes are longer than their slot of " +
                       std::to_string(level2Slot) + " bytes.";
            }
            // Empty codes are never refused here. Nonempty ones are refused once a key's area
            // passes 4096 bytes. For example, with macro 250, key 17 starts at 4250.
            if ((n1 > 0 && start1 + n1 > kRomKeyDataSize) ||
                (n2 > 0 && start2 + n2 > kRomKeyDataSize)) {
                return s + " codes run past the key data block.";
            }
            std::copy(level1.begin(), level1.end(), rom.keyData.begin() + start1);
            std::copy(level2.begin(), level2.end(), rom.keyData.begin() + start2);
            // Level-1 bits are 0x01 (codes present), 0x02 and 0x04; level-2 bits are 0x10, 0x20
            // and 0x40. For example, level-1 codes with auto-repeat give 0x03.
            uint8_t flags = (n1 > 0 ? 0x01 : 0) | (Flag(s, "L1_AutoRepeat") ? 0x02 : 0) |
                            (Flag(s, "L1_SendLineEditKeyASAP") ? 0x04 : 0) | (n2 > 0 ? 0x10 : 0) |
                            (Flag(s, "L2_AutoRepeat") ? 0x20 : 0) |
                            (Flag(s, "L2_SendLineEditKeyASAP") ? 0x40 : 0);
            // Each key has a pair at 2 * key holding its flags and its number. Its code lengths
            // sit at 256 + 2 * key and the byte after. Twenty keys use bytes 0 to 39 and 256 to
            // 295.
            rom.keyAttributes[2 * key] = flags;
            rom.keyAttributes[2 * key + 1] = LowByte(key);
            rom.keyAttributes[256 + 2 * key] = LowByte(n1);
            rom.keyAttributes[257 + 2 * key] = LowByte(n2);
        }
        return std::nullopt;
    }

    Refusal FillScreens(RomImage& rom) const {
        // These seven actions go to record bytes 33 to 39, in this order.
        static constexpr const char* kActionKeys[] = {
            "UserDataAction",  "EnterAction",       "UserFullAction",  "BackNormalAction",
            "BackEmptyAction", "ClearNormalAction", "ClearEmptyAction"};
        for (int n = 1; n <= kScreenCount; ++n) {
            const std::string s = "SCREEN" + std::to_string(n);
            // Screen n's record starts at 64 * (n - 1).
            uint8_t* r = rom.screens.data() + kScreenRecordSize * (n - 1);
            std::string reason;
            // The lambda keeps only the first bad action's reason. The record is still completed
            // before that reason is returned, and earlier screens stay filled.
            auto action = [&](const char* key, int number) -> uint8_t {
                int code = ScreenActionCode(number);
                if (code < 0 && reason.empty()) {
                    reason =
                        s + " " + key + " " + std::to_string(number) + " is not an action number.";
                }
                // An invalid number stores LowByte(-1), which is 0xFF.
                return LowByte(code);
            };
            FillDisplayField(std::span<uint8_t, kDisplayFieldSize>(r, kDisplayFieldSize),
                             Text(s, "TextLine1", "%ScreenData Line1%"),
                             Text(s, "TextLine2", "%ScreenData Line2%"));
            r[32] = 0;
            for (int i = 0; i < 7; ++i) {
                r[33 + i] = action(kActionKeys[i], Int(s, kActionKeys[i], 0));
            }
            r[40] = Flag(s, "bUserMaskInput") ? 1 : 0;
            r[41] = Flag(s, "bRequireAllData") ? 1 : 0;
            // The swipe action is read only when swipe is enabled; otherwise it is 0.
            r[42] = action("CardSwipeAction",
                           Flag(s, "bCardSwipeEnable") ? Int(s, "CardSwipeAction", 0) : 0);
            int period = Int(s, "TimeOutPeriod", 0);
            int timeoutAction = Flag(s, "bTimeoutEnable") ? Int(s, "TimeOutAction", 0) : 0;
            // An enabled timeout with an action but a period of 0 gets a period of 10.
            if (timeoutAction != 0 && period == 0) {
                period = 10;
            }
            r[43] = LowByte(period >> 8);
            r[44] = LowByte(period);
            r[45] = action("TimeOutAction", timeoutAction);
            const int64_t led = Int(s, "LedModes", 0);
            // The two decimal digits become two nibbles. For example, 23 gives 2 * 16 + 3 = 0x23.
            r[46] = LowByte((led / 10) * 16 + led % 10);
            r[47] = Flag(s, "bSaveDataForNextScreen") ? 1 : 0;
            r[48] = LowByte(Int(s, "OnShowChar", 0));
            r[49] = LowByte(Int(s, "OnLeaveChar", 0));
            if (!reason.empty()) {
                return reason;
            }
        }
        return std::nullopt;
    }

    const common::ProfileFile& ini_;
};

}  // namespace

// Numbers 1 to 8 map to 0x40 to 0x47, and 9 to 12 map to 1 to 4. For example, 3 gives 0x42 and 10
// gives 2.
int ScreenActionCode(int action) {
    if (action == 0) {
        return 0x00;
    }
    if (action >= 1 && action <= 8) {
        return 0x40 + action - 1;
    }
    if (action >= 9 && action <= 12) {
        return action - 8;
    }
    return -1;
}

RomConvertResult ConvertRomFile(const std::string& path, RomImage& romImage,
                                common::ProgressLog& log) {
    // The error_code overloads do not throw; a failed check makes exists return false, which gives
    // kMissing.
    std::error_code ec;
    // A folder of that name is no file: it must not convert to the default image.
    if (!std::filesystem::exists(common::Utf8Path(path), ec) ||
        std::filesystem::is_directory(common::Utf8Path(path), ec)) {
        return RomConvertResult::kMissing;
    }
    common::ProfileFile ini(path);
    if (!ini.Exists()) {
        return RomConvertResult::kMissing;
    }
    // Thirty names: KEY0 to KEY19, SCREEN1 to SCREEN8, and the two parameter sections.
    std::vector<std::string> sections = NumberedSections("KEY", 0, kRomKeyCount - 1);
    for (const std::string& s : NumberedSections("SCREEN", 1, kScreenCount)) {
        sections.push_back(s);
    }
    sections.push_back("ADVANCED_PARAMETERS");
    sections.push_back("GLOBAL_PARAMETERS");
    const std::string nothing =
        NothingToConvertReason(ini, sections,
                               "No ROM settings found: the file has no ADVANCED_PARAMETERS, "
                               "GLOBAL_PARAMETERS, KEY0 to KEY19 or SCREEN1 to SCREEN8 section.");
    if (!nothing.empty()) {
        log.LogProgress(nothing);
        return RomConvertResult::kNoSettings;
    }
    // Bytes the converter never writes stay 0.
    RomImage rom;  // every block starts cleared
    if (Refusal reason = RomConverter(ini).Convert(rom)) {
        log.LogProgress("\r\n" + *reason);
        return RomConvertResult::kRefused;
    }
    // romImage is replaced only after every key and screen has been accepted.
    romImage = rom;
    return RomConvertResult::kOk;
}

}  // namespace loader
