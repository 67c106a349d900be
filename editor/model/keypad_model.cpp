// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/keypad_model.h"

#include <utility>

#include "editor/model/entry_display.h"
#include "editor/model/key_translation.h"
#include "editor/model/macro_entry.h"

namespace editor {

namespace {

// Ctrl + key: the control code of the key's unshifted character.
int ControlCode(int ascii) {
    // Maps the unshifted ASCII code to its control code: Enter (13) gives 10 and "a" (97) gives 1.
    // Characters below 96 that are not listed give a negative value, which the caller takes as no
    // code.
    switch (ascii) {
        case 13:
            return 10;
        case 45:  // "-"
            return 31;
        case 50:  // "2"
            return 0;
        case 54:  // "6"
            return 30;
        case 91:  // "["
            return 27;
        case 92:  // backslash
            return 28;
        case 93:  // "]"
            return 29;
        default:
            return ascii - 96;  // "a" to "z" give 1 to 26
    }
}

// The entry a key code stands for under the modifiers; -1 when the key types nothing.
int32_t TranslateKeyCode(int32_t value, const TInsertKeyState& state) {
    // Tries three readings in turn and returns the first that types something. First comes the
    // shifted character when Shift, Caps Lock or a PC Shift is active. Next is the plain
    // character, unless a button modifier is held. Last is the Ctrl control code.
    const int32_t mods = state.ModifierState;
    const bool inTable = value < kKeyCodeCount;
    if ((mods & kModShiftMask) != 0 || state.PcCapsLockOn || state.PcShiftDown) {
        int c = inTable ? KeyAsciiCode(value, true) : -1;
        if (c >= 0) {
            return c;
        }
    }
    if ((mods & kModButtonMask) == 0) {
        // A value of 111 or more lies past the table and is returned as it is, so it is stored
        // unchanged.
        int32_t c = inTable ? KeyAsciiCode(value, false) : value;
        if (c >= 0) {
            return c;
        }
    }
    // Reached only when the earlier readings gave nothing, for example when a button modifier
    // blocks the plain reading, and only for codes in the table.
    if ((mods & kModCtrlMask) != 0 && inTable) {
        int c = KeyAsciiCode(value, false);
        // A key that types nothing has no control code either.
        if (c >= 0) {
            c = ControlCode(c);
            if (c >= 0) {
                return c;
            }
        }
    }
    return -1;
}

}  // namespace

TKeypadClass::TKeypadClass() {
    Initialize();
}

void TKeypadClass::Initialize() {
    for (TKeyDataRec& key : keys) {
        key.KeyType = ktNormal;
        // Every slot of each macro is filled with -1, not only the first. Store and RemoveKey rely
        // on every slot after the last entry already holding -1.
        for (TMacroData& macro : key.Macro) {
            macro.Values.fill(kEndOfMacro);
            macro.Format = sfDefault;
            macro.AutoRepeat = false;
            macro.Name.clear();
        }
    }
    fKey = 0;
    fLevel = 0;
    fKeyRollOver = kDefaultKeyRollOver;
    fLEDBehavior = kDefaultLEDBehavior;
    fCharacterPacing = kDefaultCharacterPacing;
    fDownloadDelay = kDefaultDownloadDelay;
    fBaudRate = kDefaultBaudRate;
    fWordFormat = kDefaultWordFormat;
    fOpMode = kDefaultOpMode;
    fCmdPrefix = kDefaultCmdPrefix;
    fCdcSerialNo = kDefaultCdcSerialNo;
    // The level-switch slots are reset too, so a fresh definition reports no Shift or Toggle key
    // until the slots are computed again.
    ResetLevelSwitchSlots();
}

void TKeypadClass::SetKey(uint8_t value) {
    if (value < kKeyCount) {
        fKey = value;
    }
}

void TKeypadClass::SetLevel(uint8_t value) {
    if (value < kLevelCount) {
        fLevel = value;
    }
}

uint8_t TKeypadClass::NumOfElements() const {
    const auto& values = Current().Values;
    int n = 0;
    // Stops at the first -1, or after all 256 slots.
    while (n < kMacroSlots && values[n] != kEndOfMacro) {
        ++n;
    }
    return static_cast<uint8_t>(n);
}

std::string TKeypadClass::MakeCodes() const {
    return MakeCodesAt(fKey, fLevel);
}

std::string TKeypadClass::MakeCodesAt(int key, int level) const {
    // Uses the current command prefix, so the same macro gives a different codes text when the
    // prefix changes.
    return MakeCodesOf(keys[key].Macro[level], fCmdPrefix);
}

std::string MakeCodesOf(const TMacroData& macro, uint8_t prefix) {
    std::string codes;
    for (int32_t entry : macro.Values) {
        if (entry == kEndOfMacro) {
            break;
        }
        AppendEntryCodes(codes, entry, prefix);
    }
    return codes;
}

// Counts device bytes, not entries: a delay or beep adds 3, a command 2, a plain byte equal to the
// prefix 2, and any other byte 1.
int32_t TKeypadClass::CodeCount() const {
    int32_t count = 0;
    for (int32_t entry : Current().Values) {
        if (entry == kEndOfMacro) {
            break;
        }
        count += EntrySize(entry, fCmdPrefix);
    }
    return count;
}

uint8_t TKeypadClass::PercentUsed() const {
    // Integer share of the 100-byte budget, so 37 bytes give 37. A macro read with delays or
    // commands counted at one byte by FitsMacroBudget may exceed 100 bytes, so the result can pass
    // 100.
    return static_cast<uint8_t>(CodeCount() * 100 / kMacroBudget);
}

bool TKeypadClass::CanAutoRepeat() const {
    return Current().AutoRepeat;
}
void TKeypadClass::SetCanAutoRepeat(bool value) {
    Current().AutoRepeat = value;
}
std::string TKeypadClass::GetMacroName() const {
    return Current().Name;
}

bool TKeypadClass::SetMacroName(const std::string& value) {
    Current().Name = value;
    return true;
}

TKeyType TKeypadClass::Keytype() const {
    return keys[fKey].KeyType;
}
void TKeypadClass::SetKeytype(uint8_t value) {
    keys[fKey].KeyType = static_cast<TKeyType>(value);
}

// This is the shared last step of every insert: callers check bytes, and Store checks slots. With
// 255 entries it refuses, so slot 255 keeps the closing -1. Position is clamped to 0..n, entries
// from position onward move one slot right, and position ends just behind the new entry.
TInsertResult TKeypadClass::Store(int32_t& position, int32_t entry) {
    auto& values = Current().Values;
    const int n = NumOfElements();
    if (n >= kMacroSlots - 1) {
        return TInsertResult::kMacroFull;  // keep the closing -1
    }
    if (position > n) {
        position = n;
    }
    if (position < 0) {
        position = 0;
    }
    for (int i = n; i > position; --i) {
        values[i] = values[i - 1];
    }
    values[position] = entry;
    ++position;
    return TInsertResult::kInserted;
}

TInsertResult TKeypadClass::TryInsertKey(int32_t& position, int32_t value,
                                         const TInsertKeyState& state) {
    if (value < 0) {
        return TInsertResult::kNoByteForm;
    }
    // Key code 3 with Shift is taken as the at-sign and stored as the escaped command 4040h,
    // without going through the table.
    const bool atSign = value == 3 && (state.ModifierState & kModShiftMask) != 0;
    // A first room estimate by kind: 3 bytes for a delay or beep, 2 for the at-sign or a command,
    // 1 for a character. For example, with 98 bytes used a delay is refused (98 + 3 = 101).
    int size = 1;
    if (IsDelayOrBeep(value)) {
        size = 3;
    } else if (atSign || IsCommand(value)) {
        size = 2;
    }
    if (CodeCount() + size > kMacroBudget) {
        return TInsertResult::kMacroFull;
    }
    int32_t entry;
    if (IsDelayOrBeep(value)) {
        entry = value;
    } else if (atSign) {
        entry = kEscapedAtSign;
    } else if (IsCommand(value)) {
        entry = value;
    } else {
        // Characters go through TranslateKeyCode. Returning kNoEntry lets InsertKey treat a key
        // that types nothing as handled.
        entry = TranslateKeyCode(value, state);
        if (entry < 0) {
            return TInsertResult::kNoEntry;
        }
    }
    if (!IsStorableEntry(entry, fCmdPrefix)) {
        return TInsertResult::kNoByteForm;
    }
    // A character equal to the prefix is written escaped and needs two bytes.
    if (CodeCount() + EntrySize(entry, fCmdPrefix) > kMacroBudget &&
        EntrySize(entry, fCmdPrefix) > size) {
        return TInsertResult::kMacroFull;
    }
    return Store(position, entry);
}

bool TKeypadClass::InsertKey(int32_t& position, int32_t value, const TInsertKeyState& state) {
    TInsertResult result = TryInsertKey(position, value, state);
    return result == TInsertResult::kInserted || result == TInsertResult::kNoEntry;
}

TInsertResult TKeypadClass::TryInsertByte(int32_t& position, int32_t value) {
    if (!IsStorableEntry(value, fCmdPrefix)) {
        return TInsertResult::kNoByteForm;
    }
    // FitsMacroBudget counts a delay, beep or command as one byte here. TryInsertKey counts their
    // full size instead.
    if (!FitsMacroBudget(CodeCount(), value, fCmdPrefix)) {
        return TInsertResult::kMacroFull;
    }
    return Store(position, value);
}

bool TKeypadClass::InsertByte(int32_t& position, int32_t value) {
    return TryInsertByte(position, value) == TInsertResult::kInserted;
}

TInsertResult TKeypadClass::TryInsertEntries(int32_t& position, const std::vector<int32_t>& entries,
                                             int32_t* refused) {
    // Every entry is checked before any is stored, so a refusal leaves the macro unchanged.
    for (int32_t entry : entries) {
        if (!IsStorableEntry(entry, fCmdPrefix)) {
            if (refused != nullptr) {
                *refused = entry;
            }
            return TInsertResult::kNoByteForm;
        }
    }
    // Both limits are tested for the whole batch: bytes by EntrySize, and slots, where reaching
    // 256 would leave no slot for the closing -1. This is why Store's result is not checked below.
    if (CodeCount() + EntriesSize(entries) > kMacroBudget ||
        NumOfElements() + static_cast<int>(entries.size()) >= kMacroSlots) {
        return TInsertResult::kMacroFull;
    }
    for (int32_t entry : entries) {
        // Store moves position behind each entry, so the batch keeps its order: inserting [a, b]
        // at 2 puts a at 2 and b at 3.
        Store(position, entry);
    }
    return TInsertResult::kInserted;
}

std::vector<int32_t> TKeypadClass::MacroEntries() const {
    const auto& values = Current().Values;
    return {values.begin(), values.begin() + NumOfElements()};
}

int32_t TKeypadClass::EntriesSize(const std::vector<int32_t>& entries) const {
    int32_t size = 0;
    for (int32_t entry : entries) {
        size += EntrySize(entry, fCmdPrefix);
    }
    return size;
}

// Reads up to the first -1 and reports the first entry that has no byte form. The size is then
// counted by EntrySize, with full sizes for delays, beeps and commands.
TInsertResult TKeypadClass::CheckMacro(const TMacroData& macro, int32_t* refused) const {
    std::vector<int32_t> entries;
    for (int32_t entry : macro.Values) {
        if (entry == kEndOfMacro) {
            break;
        }
        if (!IsStorableEntry(entry, fCmdPrefix)) {
            if (refused != nullptr) {
                *refused = entry;
            }
            return TInsertResult::kNoByteForm;
        }
        entries.push_back(entry);
    }
    return EntriesSize(entries) > kMacroBudget ? TInsertResult::kMacroFull
                                               : TInsertResult::kInserted;
}

TKeypadContent TKeypadClass::Content() const {
    return {keys, Properties()};
}

void TKeypadClass::SetContent(const TKeypadContent& content) {
    // Replaces the keys and the properties. The cursor, bViewInHex and the level-switch slots stay
    // as they were.
    keys = content.keys;
    SetProperties(content.properties);
}

TKeypadProperties TKeypadClass::Properties() const {
    // Copies field by field. A new property must be added here, in SetProperties and in
    // TKeypadProperties, or TKeypadChange will not record its changes.
    TKeypadProperties p;
    p.DownloadDelay = fDownloadDelay;
    p.KeyRollOver = fKeyRollOver;
    p.CharacterPacing = fCharacterPacing;
    p.LEDBehavior = fLEDBehavior;
    p.BaudRate = fBaudRate;
    p.WordFormat = fWordFormat;
    p.CmdPrefix = fCmdPrefix;
    p.OpMode = fOpMode;
    p.CdcSerialNo = fCdcSerialNo;
    return p;
}

void TKeypadClass::SetProperties(const TKeypadProperties& p) {
    fDownloadDelay = p.DownloadDelay;
    fKeyRollOver = p.KeyRollOver;
    fCharacterPacing = p.CharacterPacing;
    fLEDBehavior = p.LEDBehavior;
    fBaudRate = p.BaudRate;
    fWordFormat = p.WordFormat;
    fCmdPrefix = p.CmdPrefix;
    fOpMode = p.OpMode;
    fCdcSerialNo = p.CdcSerialNo;
}

void TKeypadClass::SetKeyData(int key, const TKeyDataRec& data) {
    // Out-of-range keys are ignored, as in SwapKeys, and the cursor does not move.
    if (key >= 0 && key < kKeyCount) {
        keys[key] = data;
    }
}

void TKeypadClass::SwapKeys(int a, int b) {
    if (a >= 0 && a < kKeyCount && b >= 0 && b < kKeyCount) {
        std::swap(keys[a], keys[b]);
    }
}

void TKeypadClass::CopyLevelToOther() {
    // 1 - fLevel picks the other of the two levels: level 0 copies to 1, and level 1 to 0. The key
    // type is left alone.
    keys[fKey].Macro[1 - fLevel] = Current();
}

bool TKeypadClass::RemoveKey(uint8_t position) {
    const int n = NumOfElements();
    if (position >= n) {
        return false;
    }
    auto& values = Current().Values;
    // Entries after position move one slot left, and the old last slot gets -1, so every slot
    // after the macro stays -1.
    for (int i = position; i < n - 1; ++i) {
        values[i] = values[i + 1];
    }
    values[n - 1] = kEndOfMacro;
    return true;
}

int32_t TKeypadClass::ReadLastKey() const {
    const int n = NumOfElements();
    // Gives 0 for an empty macro, which is also what a stored plain byte 0 reads as.
    return n == 0 ? 0 : Current().Values[n - 1];
}

std::string TKeypadClass::GetDisplayValue(int32_t index) const {
    // Indices outside 0 to 255 give a single space and never index the array.
    if (index < 0 || index >= kMacroSlots) {
        return " ";
    }
    return EntryDisplayText(Current().Values[index], bViewInHex);
}

TSetModifierKeys TKeypadClass::GetModifierSet(uint8_t /*Index*/) const {
    return 0;
}

void TKeypadClass::ResetLevelSwitchSlots() {
    ToggleKey1 = ToggleKey2 = ShiftKey1 = ShiftKey2 = kNoLevelSwitchKey;
}

// Example: toggle keys at 3, 7 and 9 leave ToggleKey1 at 3 and ToggleKey2 at 9. Normal keys change
// no slot.
void TKeypadClass::RecordLevelSwitchKey(uint8_t key) {
    if (key >= kKeyCount) {
        return;
    }
    // Slot 1 keeps the first key of its kind, slot 2 the last further one.
    if (keys[key].KeyType == ktToggle) {
        (ToggleKey1 == kNoLevelSwitchKey ? ToggleKey1 : ToggleKey2) = key;
    } else if (keys[key].KeyType == ktShift) {
        (ShiftKey1 == kNoLevelSwitchKey ? ShiftKey1 : ShiftKey2) = key;
    }
}

void TKeypadClass::ComputeLevelSwitchSlots() {
    // Resets first, so a key whose type has since changed does not linger in a slot.
    ResetLevelSwitchSlots();
    for (int k = 0; k < kKeyCount; ++k) {
        RecordLevelSwitchKey(static_cast<uint8_t>(k));
    }
}

}  // namespace editor
