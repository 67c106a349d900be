#include "editor/model/insert_state.h"

namespace editor {

std::string InsertRefusalMessage(TInsertResult result, int32_t value) {
    switch (result) {
        case TInsertResult::MacroFull:
            return "Macro Full!";
        case TInsertResult::NoByteForm:
            if (value < 0) {
                return "Negative values cannot be inserted; enter a value from 0 to 255.";
            }
            return "Character code " + std::to_string(value) +
                   " cannot be sent by the keypad; only codes 0 to 255 can be inserted.";
        case TInsertResult::Inserted:
        case TInsertResult::NoEntry:
            break;
    }
    return {};
}

}  // namespace editor
