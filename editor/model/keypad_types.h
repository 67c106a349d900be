// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace editor {

// Sizes of the keypad definition.
inline constexpr int kKeyCount = 24;        // key 0 to 23 (Key 1 to Key 24 for the user)
inline constexpr int kKeypadColumns = 4;    // the keys as the keypad has them: 6 rows of 4
inline constexpr int kLevelCount = 2;       // level 0 (Level 1) and 1 (Level 2)
inline constexpr int kMacroSlots = 256;     // entries a macro can hold, -1 after the last
inline constexpr int kMacroBudget = 100;    // device bytes a macro may use
inline constexpr int kMacroNameLimit = 25;  // the main window's limit for a macro name

// Each enumeration is stored in one byte; names and order are fixed.
enum TKeyType : uint8_t { ktNormal, ktShift, ktToggle };
enum TLEDBehavior : uint8_t { ledNone, ledLevel, ledHostCtrl, ledPower };
enum TStorageFormat : uint8_t { sfDefault, sfSingleKey };
enum TModifierKeys : uint8_t { mkLShift, mkRShift, mkLCtrl, mkRCtrl, mkLAlt, mkRAlt };

// A set of TModifierKeys in one byte, member n in bit n.
using TSetModifierKeys = uint8_t;

struct TMacroData {
    std::array<int32_t, kMacroSlots> Values;  // entries in order; -1 ends the macro
    TStorageFormat Format = sfDefault;
    bool AutoRepeat = false;
    std::string Name;

    TMacroData() { Values.fill(-1); }
    bool operator==(const TMacroData&) const = default;
};

struct TKeyDataRec {
    std::array<TMacroData, kLevelCount> Macro;  // index 0 is Level 1, index 1 is Level 2
    TKeyType KeyType = ktNormal;
    bool operator==(const TKeyDataRec&) const = default;
};

// Property defaults of a new or reset keypad.
inline constexpr uint8_t kDefaultKeyRollOver = 2;
inline constexpr uint8_t kDefaultCharacterPacing = 2;
inline constexpr TLEDBehavior kDefaultLEDBehavior = ledNone;
inline constexpr int32_t kDefaultDownloadDelay = 10;
inline constexpr uint8_t kDefaultBaudRate = 3;
inline constexpr uint8_t kDefaultWordFormat = 8;
inline constexpr uint8_t kDefaultCmdPrefix = 64;
inline constexpr uint8_t kDefaultOpMode = 0;
inline constexpr int32_t kDefaultCdcSerialNo = 1;
// The largest values a definition file may give: more keys at once than the device tracks,
// a serial number beyond its four BCD digits.
inline constexpr int kMaxKeyRollOver = 6;
inline constexpr int kMaxCdcSerialNo = 9999;

// Operating mode codes the editor writes.
inline constexpr uint8_t kOpModeDefaultCdc = 0;
inline constexpr uint8_t kOpModeBrontelProCdc = 32;
inline constexpr uint8_t kOpModePcKeyboard = 48;

// Value of an empty level-switch key slot.
inline constexpr uint8_t kNoLevelSwitchKey = 128;

}  // namespace editor
