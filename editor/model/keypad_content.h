// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "editor/model/keypad_types.h"

namespace editor {

// The keypad's global properties, as one value.
struct TKeypadProperties {
    int32_t DownloadDelay = kDefaultDownloadDelay;
    uint8_t KeyRollOver = kDefaultKeyRollOver;
    uint8_t CharacterPacing = kDefaultCharacterPacing;
    TLEDBehavior LEDBehavior = kDefaultLEDBehavior;
    uint8_t BaudRate = kDefaultBaudRate;
    uint8_t WordFormat = kDefaultWordFormat;
    uint8_t CmdPrefix = kDefaultCmdPrefix;
    uint8_t OpMode = kDefaultOpMode;
    int32_t CdcSerialNo = kDefaultCdcSerialNo;

    bool operator==(const TKeypadProperties&) const = default;
};

// What a definition is, as a file keeps it: the keys and the properties, without the editing
// cursor or the view. Two definitions with equal contents save to the same file.
struct TKeypadContent {
    std::array<TKeyDataRec, kKeyCount> keys;
    TKeypadProperties properties;

    bool operator==(const TKeypadContent&) const = default;
};

}  // namespace editor
