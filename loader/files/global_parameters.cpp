// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/files/global_parameters.h"

#include <algorithm>
#include <string>

#include "loader/files/low_byte.h"

namespace loader {

namespace {

const std::string kSection = "GLOBAL_PARAMETERS";

// Two decimal digits as packed BCD: 47 gives 4 * 16 + 7 = 0x47.
uint8_t Bcd(int value) {
    return LowByte((value / 10) * 16 + value % 10);
}

// Offsets 15 (mode) and 17 to 20 (card reader) by "CardReader_Type".
void FillCardReader(const common::ProfileFile& ini, GlobalParameters out) {
    auto read = [&ini](const char* key, int def) { return ini.ReadInteger(kSection, key, def); };
    int type = read("CardReader_Type", 1);
    int mode = read("Operating_Mode", 1);
    uint8_t* card = &out[17];
    // Any other reader type sets only the mode, and bytes 17 to 20 keep the zeros
    // FillGlobalParameters wrote.
    if (type < 1 || type > 3) {
        out[15] = LowByte(mode);
        return;
    }
    // The track setting sits above the two mode bits: 3 tracks and mode 1 give 13.
    out[15] = LowByte(4 * int64_t{read("CardReader_Tracks", 3)} + mode);
    if (type == 2) {
        card[0] = LowByte(read("CardReader_StartSentinel", 0));
        card[1] = LowByte(read("CardReader_EndSentinel", 0));
        card[2] = LowByte(read("CardReader_FieldSeparator", 9));
        card[3] = LowByte(read("CardReader_BadSwipe", 33));
        return;
    }
    // Types 1 and 3 set the start and end characters only when their enable keys are non-zero;
    // otherwise the bytes stay 0.
    if (read("CardReader_StartCharacterEnable", 0) != 0) {
        card[0] = LowByte(read("CardReader_StartCharacter", 0));
    }
    if (read("CardReader_EndCharacterEnable", 0) != 0) {
        card[1] = LowByte(read("CardReader_EndCharacter", 0));
    }
}

}  // namespace

void FillGlobalParameters(const common::ProfileFile& ini, GlobalParameterStyle style,
                          GlobalParameters out) {
    auto read = [&ini](const char* key, int def) { return ini.ReadInteger(kSection, key, def); };
    auto timing = [&](const char* key, int def) {
        uint8_t v = LowByte(read(key, def));
        return style.halveTimings ? static_cast<uint8_t>(v >> 1) : v;
    };
    // Clearing first gives every unset byte 0, which FillCardReader relies on for the card bytes
    // it leaves alone.
    std::fill(out.begin(), out.end(), uint8_t{0});
    out[kParamMacroLength] = LowByte(read("MACRO_LENGTH", 200));
    out[kParamLevel1Length] = LowByte(read("LEVEL1_LENGTH", 100));
    // The level-key slots start as kNoLevelKey so that RecordLevelKey can tell which slots are
    // still free.
    for (int slot = kParamToggleKey1; slot <= kParamShiftKey2; ++slot) {
        out[slot] = kNoLevelKey;
    }
    out[6] = LowByte(read("Key_Roll_Over", 2));
    out[7] = timing("Key_Click", style.keyClickDefault);
    out[8] = timing("Character_Pacing", 0);
    out[9] = LowByte(read("LED_Function", 49));
    out[10] = LowByte(read("Baud_Rate", 3));
    out[11] = LowByte(read("Word_Format", 8));
    out[12] = LowByte(read("Command_Prefix", 64));
    out[13] = LowByte(read("Xon_Character", 0));
    out[14] = LowByte(read("Xoff_Character", 0));
    // FillCardReader writes offsets 15 and 17 to 20, around the bytes set here.
    FillCardReader(ini, out);
    out[16] = LowByte(read("LineEdit_TailCharacter", 13));
    out[kParamLineEditKey] = kNoLevelKey;
    int serial = read("CDC_Serial_No", 1);
    // The cap keeps four decimal digits: 1234 gives 0x12 at offset 23 and 0x34 at offset 24.
    if (serial > 9999) {
        serial = 9999;
    }
    out[23] = Bcd(serial / 100);
    out[24] = Bcd(serial % 100);
}

// The key takes the first free slot of its type's range; when every slot is taken, the key is not
// recorded. Since keys are passed in ascending order, lower keys take the earlier slots.
void RecordLevelKey(GlobalParameters params, int keyType, int key) {
    auto fill = [&](int first, int last) {
        for (int slot = first; slot <= last; ++slot) {
            if (params[slot] == kNoLevelKey) {
                params[slot] = LowByte(key);
                return;
            }
        }
    };
    switch (keyType) {
        case 1:
            fill(kParamShiftKey1, kParamShiftKey2);
            break;
        case 2:
            fill(kParamToggleKey1, kParamToggleKey2);
            break;
        case 3:
            fill(kParamLineEditKey, kParamLineEditKey);
            break;
        // Any key type other than 1, 2 or 3, including the default 0, records nothing.
        default:
            break;
    }
}

}  // namespace loader
