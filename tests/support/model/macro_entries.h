// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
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

// Fills a fresh macro with entries (and names it); false when an entry did not fit.
inline bool SetMacro(TKeypadClass& model, int key, int level,
                     std::initializer_list<int32_t> entries,
                     const std::optional<std::string>& name = std::nullopt) {
    model.SetKey(static_cast<uint8_t>(key));
    model.SetLevel(static_cast<uint8_t>(level));
    int32_t position = 0;
    bool all = true;
    for (int32_t entry : entries) {
        all = model.InsertByte(position, entry) && all;
    }
    if (name) {
        model.SetMacroName(*name);
    }
    return all;
}

}  // namespace editor::test
