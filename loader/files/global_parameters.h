// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

#include "common/profile_file.h"

namespace loader {

// The 25 global parameter bytes that a .ckd file's GLOBAL_PARAMETERS section gives: offsets 3
// to 27 of a user image and offsets 2 to 26 of a ROM image's NV block, filled by the same
// rules apart from the key click default and whether two timings are halved.
inline constexpr int kGlobalParameterCount = 25;
using GlobalParameters = std::span<uint8_t, kGlobalParameterCount>;

struct GlobalParameterStyle {
    int keyClickDefault;
    bool halveTimings;  // "Key_Click" and "Character_Pacing" stored shifted right by one
};
inline constexpr GlobalParameterStyle kUserImageParameters{20, true};
inline constexpr GlobalParameterStyle kRomNvParameters{25, false};

// Offsets inside the 25 bytes.
inline constexpr int kParamMacroLength = 0;
inline constexpr int kParamLevel1Length = 1;
inline constexpr int kParamToggleKey1 = 2;
inline constexpr int kParamToggleKey2 = 3;
inline constexpr int kParamShiftKey1 = 4;
inline constexpr int kParamShiftKey2 = 5;
inline constexpr int kParamLineEditKey = 21;

inline constexpr uint8_t kNoLevelKey = 255;

// Fills all 25 bytes from section GLOBAL_PARAMETERS; the level-key slots and the line-edit key
// start empty (255).
void FillGlobalParameters(const common::ProfileFile& ini, GlobalParameterStyle style,
                          GlobalParameters out);

// Records key as a toggle (type 2), shift (type 1) or line-edit (type 3) key in the first free
// slot of its kind; a key finding no free slot, or of another type, is ignored.
void RecordLevelKey(GlobalParameters params, int keyType, int key);

}  // namespace loader
