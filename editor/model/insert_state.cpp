// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/insert_state.h"

namespace editor {

// Each refusal has its text; for a byte form refusal it turns on the value's sign: -1 gives the
// negative-value text, 300 names code 300. Inserted and NoEntry leave the switch and get an empty
// string.
std::string InsertRefusalMessage(TInsertResult result, int32_t value) {
    switch (result) {
        case TInsertResult::kMacroFull:
            return "Macro Full!";
        case TInsertResult::kNoByteForm:
            if (value < 0) {
                return "Negative values cannot be inserted; enter a value from 0 to 255.";
            }
            return "Character code " + std::to_string(value) +
                   " cannot be sent by the keypad; only codes 0 to 255 can be inserted.";
        case TInsertResult::kInserted:
        case TInsertResult::kNoEntry:
            break;
    }
    return {};
}

}  // namespace editor
