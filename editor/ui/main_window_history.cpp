// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's undo history and the changes-pending state that follows from it.
#include <QSignalBlocker>
#include <QTabBar>
#include <QUndoStack>
#include <algorithm>
#include <array>

#include "editor/ui/macro_grid.h"
#include "editor/ui/main_window.h"

namespace editor {

EditPlace TfrmMain::CurrentPlace() const {
    return {model_.Key(), model_.Level(), Grid->CursorIndex()};
}

void TfrmMain::RecordEdit(const TKeypadContent& before, const EditPlace& place, const QString& text,
                          EditRun run) {
    TKeypadChange change = TKeypadChange::Between(before, model_);
    if (change.IsEmpty()) {
        return;  // nothing changed: no step, and the pending state is what it was
    }
    undoStack_->push(new EditCommand(text, std::move(change), place, CurrentPlace(), run,
                                     [this](const TKeypadChange& c, bool undo, const EditPlace& p) {
                                         ApplyHistory(c, undo, p);
                                     }));
    ShowKeyFaces();  // also for edits that leave the grid alone (a name, a copied level)
    UpdateChangesPending();
}

void TfrmMain::ApplyHistory(const TKeypadChange& change, bool undo, const EditPlace& place) {
    const std::array<int32_t, kMacroSlots> before = model_.MacroAt(place.key, place.level).Values;
    if (undo) {
        change.Undo(model_);
    } else {
        change.Redo(model_);
    }
    for (int key : change.Keys()) {
        ShowKeyType(key);
    }
    ShowPlace(place);
    // The place's cell may lie far behind the entries (a cursor left at the bottom of the
    // grid): the first entry that changed comes into view as well, so the grid never looks
    // empty after the step.
    const std::array<int32_t, kMacroSlots>& after = model_.MacroAt(place.key, place.level).Values;
    const auto differs = std::mismatch(before.begin(), before.end(), after.begin()).first;
    if (differs != before.end()) {
        Grid->ShowCell(static_cast<int>(differs - before.begin()));
    }
    UpdateChangesPending();
}

void TfrmMain::ShowPlace(const EditPlace& place) {
    SelectKey(place.key);
    if (place.level != model_.Level()) {
        const QSignalBlocker blocker(TabControlLevel);
        TabControlLevel->setCurrentIndex(place.level);
        model_.SetLevel(static_cast<uint8_t>(place.level));
        SetKeypadColour();
    }
    CopyDataToScreen(place.cell);
}

void TfrmMain::UpdateChangesPending() {
    KeepDifferenceMarksWhileUnchanged();
    const bool differs = !(model_.Content() == savedContent_);
    if (differs != document_.ChangesPending()) {
        ChangesPending(differs);
    }
}

void TfrmMain::MarkSaved() {
    undoStack_->setClean();
    ChangesPending(false);
}

void TfrmMain::ResetHistory() {
    KeepDifferenceMarksWhileUnchanged();
    undoStack_->clear();
    MarkSaved();
}

}  // namespace editor
