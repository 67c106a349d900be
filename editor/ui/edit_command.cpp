// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/edit_command.h"

namespace editor {

EditCommand::EditCommand(const QString& text, TKeypadChange change, EditPlace before,
                         EditPlace after, EditRun run, Apply apply)
    : QUndoCommand(text),
      change_(std::move(change)),
      before_(before),
      after_(after),
      run_(run),
      apply_(std::move(apply)) {}

void EditCommand::undo() {
    apply_(change_, true, before_);
    done_ = false;
}

void EditCommand::redo() {
    if (done_) {
        return;
    }
    apply_(change_, false, after_);
    done_ = true;
}

bool EditCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const EditCommand*>(other);
    const bool sameMacro = next->before_.key == after_.key && next->before_.level == after_.level;
    // Typing goes on where the last entry went; a move of the cursor starts a new step.
    if (!sameMacro || (run_ == EditRun::Typing && next->before_.cell != after_.cell)) {
        return false;
    }
    change_.Absorb(next->change_);
    after_ = next->after_;
    setObsolete(change_.IsEmpty());
    return true;
}

}  // namespace editor
