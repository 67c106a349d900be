// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/model/insert_state.h"
#include "editor/model/keypad_content.h"
#include "editor/model/keypad_types.h"

namespace editor {

// The editor's one in-memory keypad definition: 24 keys, two levels each, a macro of at most
// 100 device bytes per key and level, the key types and the global properties. Per-key and
// per-macro operations act on the cursor (Key, Level). Plain value type: copy it to keep a
// definition aside (a load fills a fresh instance and assigns it on success).
class TKeypadClass {
public:
    TKeypadClass();

    // Resets the instance: empty macros, normal keys, cursor at key 0 level 0, default
    // properties, level-switch key slots 128. bViewInHex keeps its value.
    void Initialize();

    // Cursor. Values of 24 or more (key) or 2 or more (level) are ignored.
    uint8_t Key() const { return fKey; }
    void SetKey(uint8_t value);
    uint8_t Level() const { return fLevel; }
    void SetLevel(uint8_t value);

    // The current macro.
    uint8_t NumOfElements() const;
    std::string MakeCodes() const;  // device bytes as lower-case hex pairs (the codes text)
    int32_t CodeCount() const;      // sum of the entry sizes (share of the 100-byte budget)
    uint8_t PercentUsed() const;
    bool CanAutoRepeat() const;
    void SetCanAutoRepeat(bool value);
    std::string GetMacroName() const;
    bool SetMacroName(const std::string& value);  // always true

    // The current key.
    TKeyType Keytype() const;
    void SetKeytype(uint8_t value);  // stores the byte as given

    // Global properties; the setters store the value without any range check.
    uint8_t KeyRollOver() const { return fKeyRollOver; }
    void SetKeyRollOver(uint8_t value) { fKeyRollOver = value; }
    TLEDBehavior LEDBehavior() const { return fLEDBehavior; }
    void SetLEDBehavior(uint8_t value) { fLEDBehavior = static_cast<TLEDBehavior>(value); }
    uint8_t CharacterPacing() const { return fCharacterPacing; }
    void SetCharacterPacing(uint8_t value) { fCharacterPacing = value; }
    int32_t DownloadDelay() const { return fDownloadDelay; }
    void SetDownloadDelay(int32_t value) { fDownloadDelay = value; }
    uint8_t OpMode() const { return fOpMode; }
    void SetOpMode(uint8_t value) { fOpMode = value; }
    uint8_t CmdPrefix() const { return fCmdPrefix; }
    void SetCmdPrefix(uint8_t value) { fCmdPrefix = value; }
    uint8_t BaudRate() const { return fBaudRate; }
    void SetBaudRate(uint8_t value) { fBaudRate = value; }
    uint8_t WordFormat() const { return fWordFormat; }
    void SetWordFormat(uint8_t value) { fWordFormat = value; }
    int32_t CdcSerialNo() const { return fCdcSerialNo; }
    void SetCdcSerialNo(int32_t value) { fCdcSerialNo = value; }

    // Inserts the entry that a key code or a command value stands for, translated through the
    // key translation table with the given modifier and keyboard state, at position (moved
    // behind the new entry). True when stored or when the key types nothing; false when the
    // macro is full or the value has no byte form. TryInsertKey tells which.
    bool InsertKey(int32_t& position, int32_t value, const TInsertKeyState& state = {});
    TInsertResult TryInsertKey(int32_t& position, int32_t value, const TInsertKeyState& state = {});

    // Inserts value unchanged (the room check counts one byte, whatever the entry). False
    // when the macro has no room or the value has no byte form; TryInsertByte tells which.
    bool InsertByte(int32_t& position, int32_t value);
    TInsertResult TryInsertByte(int32_t& position, int32_t value);

    // Inserts all entries at position (moved behind the last of them) or none: MacroFull when
    // they do not fit the 100-byte budget together, counted in the bytes each one takes;
    // NoByteForm when one of them (reported in refused) has no byte form.
    TInsertResult TryInsertEntries(int32_t& position, const std::vector<int32_t>& entries,
                                   int32_t* refused = nullptr);

    // The entries of the current macro, in order.
    std::vector<int32_t> MacroEntries() const;
    // Device bytes the entries take under the current prefix.
    int32_t EntriesSize(const std::vector<int32_t>& entries) const;
    // Whether a macro could stand in this definition as it is: Inserted when it fits the
    // budget and every entry has a byte form, else the refusal (the entry in refused).
    TInsertResult CheckMacro(const TMacroData& macro, int32_t* refused = nullptr) const;

    // Removes the entry at position; false when position is not below NumOfElements.
    bool RemoveKey(uint8_t position);

    // The last entry of the current macro, 0 when it is empty.
    int32_t ReadLastKey() const;

    // Grid text of entry index (0 to 255) of the current macro, in the view bViewInHex picks.
    std::string GetDisplayValue(int32_t index) const;

    // The modifier keys held at an entry: always the empty set.
    TSetModifierKeys GetModifierSet(uint8_t Index) const;

    // The definition as a whole (keys and properties), without the cursor and the view.
    TKeypadContent Content() const;
    void SetContent(const TKeypadContent& content);
    TKeypadProperties Properties() const;
    void SetProperties(const TKeypadProperties& properties);

    // Whole keys, without moving the cursor.
    const TKeyDataRec& KeyData(int key) const { return keys[key]; }
    void SetKeyData(int key, const TKeyDataRec& data);
    void SwapKeys(int a, int b);
    // Makes the other level of the current key a copy of the current macro (entries, name,
    // auto-repeat).
    void CopyLevelToOther();

    // Read access to any key and level without moving the cursor (files, export).
    const TMacroData& MacroAt(int key, int level) const { return keys[key].Macro[level]; }
    TKeyType KeyTypeAt(int key) const { return keys[key].KeyType; }
    // The codes text of any macro, as MakeCodes gives it for the current one.
    std::string MakeCodesAt(int key, int level) const;

    // Level-switch key slots: recomputed whenever the definition is saved, read by the
    // download file export. 128 means none.
    void ResetLevelSwitchSlots();
    void RecordLevelSwitchKey(uint8_t key);  // adds one key by its type (save walks 0 to 23)
    void ComputeLevelSwitchSlots();          // reset, then record keys 0 to 23

    uint8_t ToggleKey1 = kNoLevelSwitchKey;
    uint8_t ToggleKey2 = kNoLevelSwitchKey;
    uint8_t ShiftKey1 = kNoLevelSwitchKey;
    uint8_t ShiftKey2 = kNoLevelSwitchKey;

    bool bViewInHex = false;  // the grid shows entries in hexadecimal

private:
    TMacroData& Current() { return keys[fKey].Macro[fLevel]; }
    const TMacroData& Current() const { return keys[fKey].Macro[fLevel]; }
    TInsertResult Store(int32_t& position, int32_t entry);

    std::array<TKeyDataRec, kKeyCount> keys;
    uint8_t fKey = 0;
    uint8_t fLevel = 0;
    int32_t fDownloadDelay = kDefaultDownloadDelay;
    uint8_t fKeyRollOver = kDefaultKeyRollOver;
    uint8_t fCharacterPacing = kDefaultCharacterPacing;
    TLEDBehavior fLEDBehavior = kDefaultLEDBehavior;
    uint8_t fBaudRate = kDefaultBaudRate;
    uint8_t fWordFormat = kDefaultWordFormat;
    uint8_t fCmdPrefix = kDefaultCmdPrefix;
    uint8_t fOpMode = kDefaultOpMode;
    int32_t fCdcSerialNo = kDefaultCdcSerialNo;
};

// The codes text of a macro under a prefix (MakeCodes of that macro).
std::string MakeCodesOf(const TMacroData& macro, uint8_t prefix);

}  // namespace editor
