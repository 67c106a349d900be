// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QUndoCommand>
#include <functional>

#include "editor/model/keypad_change.h"

namespace editor {

// Where an edit was made: the key, level and grid cell shown again when it is undone or
// redone.
struct EditPlace {
    int key = 0;
    int level = 0;
    int cell = 0;
};

// Runs of edits that undo as one step: typed entries that follow one another in one macro,
// and the keystrokes of one macro name.
enum class EditRun { None = -1, Typing = 1, Name = 2 };

// One step of the editor's undo history. The edit has already been made when the step is
// pushed; undo and redo hand the change to the window, which puts it into the model and
// shows the place.
class EditCommand : public QUndoCommand {
public:
    using Apply = std::function<void(const TKeypadChange& change, bool undo, const EditPlace&)>;

    EditCommand(const QString& text, TKeypadChange change, EditPlace before, EditPlace after,
                EditRun run, Apply apply);

    void undo() override;
    void redo() override;
    int id() const override { return static_cast<int>(run_); }
    bool mergeWith(const QUndoCommand* other) override;

private:
    TKeypadChange change_;
    EditPlace before_;
    EditPlace after_;
    EditRun run_;
    Apply apply_;
    bool done_ = true;  // pushed after the edit: the first redo has nothing to do
};

}  // namespace editor
