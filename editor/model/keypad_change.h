// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include "editor/model/keypad_model.h"

namespace editor {

// One undoable change of a definition: each key it changed, before and after, and the
// properties when they changed. Keys it left alone are not kept, so a history of many
// changes stays small.
class TKeypadChange {
public:
    // The difference between an earlier content and the model as it is now.
    static TKeypadChange Between(const TKeypadContent& before, const TKeypadClass& after);

    bool IsEmpty() const { return keys_.empty() && !properties_; }
    // The keys the change touches, in ascending order.
    std::vector<int> Keys() const;

    // Puts the changed keys and properties back as they were before / after. The cursor and
    // everything the change did not touch stay.
    void Undo(TKeypadClass& model) const;
    void Redo(TKeypadClass& model) const;

    // Folds a change made right after this one into it: undoing the result undoes both.
    void Absorb(const TKeypadChange& later);

private:
    struct KeyChange {
        int key;
        TKeyDataRec before;
        TKeyDataRec after;
    };
    struct PropertiesChange {
        TKeypadProperties before;
        TKeypadProperties after;
    };

    std::vector<KeyChange> keys_;
    std::optional<PropertiesChange> properties_;
};

}  // namespace editor
