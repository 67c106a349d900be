#pragma once

#include <cstdint>
#include <vector>

#include "editor/model/keypad_model.h"
#include "editor/model/macro_entry.h"

namespace editor::test {

// The entries of a macro, up to its end marker.
inline std::vector<int32_t> Entries(const TKeypadClass& model, int key, int level) {
    std::vector<int32_t> out;
    for (int32_t v : model.MacroAt(key, level).Values) {
        if (v == kEndOfMacro) {
            break;
        }
        out.push_back(v);
    }
    return out;
}

inline std::vector<int32_t> Entries(const TKeypadClass& model) {
    return Entries(model, model.Key(), model.Level());
}

}  // namespace editor::test
