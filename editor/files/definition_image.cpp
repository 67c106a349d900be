// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/files/definition_image.h"

#include "editor/files/definition_file.h"
#include "editor/model/macro_entry.h"
#include "wire/user_image_layout.h"

namespace editor {

namespace {

// Byte offsets into the global block of the image. The toggle slots sit at 5 and 6 and the shift
// slots at 7 and 8, which the slot loop below reaches as offset plus slot.
constexpr int kOffsetToggle1 = 5;
constexpr int kOffsetShift1 = 7;
constexpr int kOffsetKeyRollOver = 9;
constexpr int kOffsetPacing = 11;
constexpr int kOffsetLed = 12;
constexpr int kOffsetBaud = 13;
constexpr int kOffsetWordFormat = 14;
constexpr int kOffsetDevicePrefix = 15;
constexpr int kOffsetOpMode = 18;
constexpr int kOffsetSerialHigh = 26;
constexpr int kOffsetSerialLow = 27;
// The byte a loader-converted image opens its records with, where an editor export puts the
// prefix.
constexpr uint8_t kLoaderLead = 64;

// Two BCD digits to decimal: 0x42 gives 42. Nibbles above 9 are not checked and simply add up.
int FromBcd(uint8_t byte) {
    return (byte >> 4) * 10 + (byte & 0x0F);
}

// Two lowercase hex digits per byte, so the raw macro bytes can pass through ReadMacroCodes as a
// codes text.
std::string HexText(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0F];
    }
    return text;
}

}  // namespace

ImageDefinition DefinitionFromImage(const std::vector<uint8_t>& image) {
    ImageDefinition result;
    const wire::UserImageWalk walk = wire::WalkUserImage(image);
    if (!walk.Ok()) {
        result.problem = walk.problem->Describe();
        return result;
    }
    const auto& g = walk.layout.global;
    TKeypadProperties& p = result.content.properties;
    // The editor opens every record with its prefix and writes 64 at offset 15; the loader's
    // conversion does the opposite.
    p.CmdPrefix = g[0] != kLoaderLead ? g[0] : g[kOffsetDevicePrefix];
    p.KeyRollOver = g[kOffsetKeyRollOver];
    // The image holds half the pacing, so doubling gives back even values only. For example, a
    // stored 2 reads as 4, whether the definition had 4 or 5.
    p.CharacterPacing = static_cast<uint8_t>(g[kOffsetPacing] * 2);
    p.LEDBehavior = static_cast<TLEDBehavior>(g[kOffsetLed]);
    p.BaudRate = g[kOffsetBaud];
    p.WordFormat = g[kOffsetWordFormat];
    p.OpMode = g[kOffsetOpMode];
    // The serial number is stored as four BCD digits in two bytes. For example, high 0x12 and low
    // 0x34 give 12 * 100 + 34 = 1234.
    p.CdcSerialNo = FromBcd(g[kOffsetSerialHigh]) * 100 + FromBcd(g[kOffsetSerialLow]);

    // A slot byte of kKeyCount or more names no key and sets nothing. Types are set before the
    // records are read, and the records change only macros and auto-repeat flags.
    for (int slot = 0; slot < 2; ++slot) {
        const uint8_t toggle = g[static_cast<size_t>(kOffsetToggle1 + slot)];
        const uint8_t shift = g[static_cast<size_t>(kOffsetShift1 + slot)];
        if (toggle < kKeyCount) {
            result.content.keys[toggle].KeyType = ktToggle;
        }
        if (shift < kKeyCount) {
            result.content.keys[shift].KeyType = ktShift;
        }
    }
    for (const wire::KeyRecord& record : walk.layout.keys) {
        TKeyDataRec& key = result.content.keys[static_cast<size_t>(record.key)];
        const wire::LevelBlock* blocks[kLevelCount] = {&record.level1, &record.level2};
        const uint8_t flags[kLevelCount] = {record.level1Flags, record.level2Flags};
        for (int level = 0; level < kLevelCount; ++level) {
            TMacroData& macro = key.Macro[static_cast<size_t>(level)];
            macro.AutoRepeat = (flags[level] & wire::kFlagAutoRepeat) != 0;
            const MacroCodes codes = ReadMacroCodes(HexText(blocks[level]->macro), p.CmdPrefix);
            // The entries must leave at least one value of Values unfilled after them, so a macro
            // exactly as long as Values is refused. The first bad level ends the read, leaving the
            // content filled only up to there.
            if (!codes.sound || codes.entries.size() >= macro.Values.size()) {
                result.problem = "key " + std::to_string(record.key) + ", level " +
                                 std::to_string(level + 1) +
                                 ": the macro bytes do not read as macro entries";
                return result;
            }
            std::copy(codes.entries.begin(), codes.entries.end(), macro.Values.begin());
        }
    }
    return result;
}

}  // namespace editor
