// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model/keypad_change.h"

#include <algorithm>

namespace editor {

// Walks keys 0 to 23 in ascending order, so keys_ comes out sorted as Keys() promises. The
// properties are compared as one value and kept only when any field differs.
TKeypadChange TKeypadChange::Between(const TKeypadContent& before, const TKeypadClass& after) {
    TKeypadChange change;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!(before.keys[key] == after.KeyData(key))) {
            change.keys_.push_back({key, before.keys[key], after.KeyData(key)});
        }
    }
    const TKeypadProperties now = after.Properties();
    if (!(before.properties == now)) {
        change.properties_ = PropertiesChange{before.properties, now};
    }
    return change;
}

std::vector<int> TKeypadChange::Keys() const {
    std::vector<int> out;
    for (const KeyChange& k : keys_) {
        out.push_back(k.key);
    }
    return out;
}

// Writes back the before state of each recorded key, then the old properties. Redo does the same
// with the after states.
void TKeypadChange::Undo(TKeypadClass& model) const {
    for (const KeyChange& k : keys_) {
        model.SetKeyData(k.key, k.before);
    }
    if (properties_) {
        model.SetProperties(properties_->before);
    }
}

void TKeypadChange::Redo(TKeypadClass& model) const {
    for (const KeyChange& k : keys_) {
        model.SetKeyData(k.key, k.after);
    }
    if (properties_) {
        model.SetProperties(properties_->after);
    }
}

// For each key, the earliest before and the latest after are kept. A key that the two changes
// bring back to where it started is dropped.
void TKeypadChange::Absorb(const TKeypadChange& later) {
    for (const KeyChange& k : later.keys_) {
        auto mine = std::find_if(keys_.begin(), keys_.end(),
                                 [&](const KeyChange& m) { return m.key == k.key; });
        if (mine == keys_.end()) {
            keys_.push_back(k);
        } else {
            mine->after = k.after;
        }
    }
    std::erase_if(keys_, [](const KeyChange& k) { return k.before == k.after; });
    // Keys new to this change were appended at the end, so sorting restores the ascending order
    // that Keys() reports.
    std::sort(keys_.begin(), keys_.end(),
              [](const KeyChange& a, const KeyChange& b) { return a.key < b.key; });
    if (later.properties_) {
        if (properties_) {
            properties_->after = later.properties_->after;
        } else {
            properties_ = later.properties_;
        }
        // When the properties end where they began, the entry is dropped, so absorbing a change
        // that reverts this one can leave IsEmpty true.
        if (properties_->before == properties_->after) {
            properties_.reset();
        }
    }
}

}  // namespace editor
