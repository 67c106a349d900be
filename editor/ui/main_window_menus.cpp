// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menu bar, shortcuts and keyboard use of the keypad.
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <algorithm>
#include <system_error>

#include "editor/app/editor_settings.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/main_window.h"
#include "editor/ui/manual_input.h"

namespace editor {

namespace {

// Undo and redo in a text field undo the definition, whose history holds the name edits.
bool IsHistoryKey(QKeyEvent* e) {
    // Undo and redo are recognised by the platform's standard bindings and also by Ctrl+Y and
    // Ctrl+Shift+Z, so both usual redo keys are caught even where the standard binding is only one
    // of them.
    return e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo) ||
           e->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y) ||
           e->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
}

}  // namespace

// Some actions, such as mnuUndo, mnuRedo, the toolbar actions and menuitemClearMacro, already
// exist when this runs and are only placed here. The same QAction objects go into the menu bar and
// both context menus, so enabling, disabling or renaming one changes it in every menu.
void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu("&File");
    mnuFile->addActions({ToolBtnNew, ToolBtnOpen, ToolBtnSave, ToolBtnSaveAs});
    mnuExportText = mnuFile->addAction("Export as &text...", this, &TfrmMain::ExportAsTextClick);
    mnuCompareWith = mnuFile->addAction("Co&mpare with...", this, &TfrmMain::CompareWithClick);
    mnuPrintDefinition =
        mnuFile->addAction("Print &definition...", this, &TfrmMain::PrintDefinitionClick);
    mnuFile->addSeparator();
    mnuFile->addAction(ToolBtnParameters);
    mnuFile->addSeparator();
    mnuExit = mnuFile->addAction("E&xit");
    mnuExit->setShortcuts({QKeySequence::Quit});
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);

    mnuEdit = bar->addMenu("&Edit");
    mnuEdit->addActions({mnuUndo, mnuRedo});
    mnuEdit->addSeparator();
    // Their texts name what they act on (ShowClipboardTarget).
    mnuCut = mnuEdit->addAction("Cu&t Codes", QKeySequence::Cut, this, &TfrmMain::CutClick);
    mnuCopy = mnuEdit->addAction("&Copy Codes", QKeySequence::Copy, this, &TfrmMain::CopyClick);
    mnuPaste = mnuEdit->addAction("&Paste Codes", QKeySequence::Paste, this, &TfrmMain::PasteClick);
    mnuSelectAll =
        mnuEdit->addAction("Select &All", QKeySequence::SelectAll, this, &TfrmMain::SelectAllClick);
    mnuEdit->addSeparator();
    mnuCutMacro = mnuEdit->addAction("Cut &Macro", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X),
                                     this, &TfrmMain::CutMacroClick);
    mnuCopyMacro = mnuEdit->addAction("C&opy Macro", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                      this, &TfrmMain::CopyMacroClick);
    mnuPasteMacro =
        mnuEdit->addAction("Paste Macro (&Replace)", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
                           this, &TfrmMain::PasteMacroClick);
    mnuEdit->addAction(menuitemClearMacro);
    mnuEdit->addSeparator();
    mnuCutKey = mnuEdit->addAction("Cut &Key", this, &TfrmMain::CutKeyClick);
    mnuCopyKey = mnuEdit->addAction("Copy K&ey", this, &TfrmMain::CopyKeyClick);
    mnuPasteKey = mnuEdit->addAction("Paste Ke&y", this, &TfrmMain::PasteKeyClick);
    mnuCopyLevel = mnuEdit->addAction("Copy this &level to the other level", this,
                                      &TfrmMain::CopyLevelToOtherClick);
    mnuSwapKey = mnuEdit->addAction("&Swap with key...", this, &TfrmMain::SwapWithKeyClick);

    mnuView = bar->addMenu("&View");
    mnuView->addActions({menuitemViewKeysAsText, menuitemViewKeysAsHex});
    mnuView->addSeparator();
    // Ctrl+PageUp and Ctrl+PageDown choose a level by tab index, 0 for level 1 and 1 for level 2.
    mnuLevel1 = mnuView->addAction("Level &1", QKeySequence(Qt::CTRL | Qt::Key_PageUp), this,
                                   [this] { TabControlLevel->setCurrentIndex(0); });
    mnuLevel2 = mnuView->addAction("Level &2", QKeySequence(Qt::CTRL | Qt::Key_PageDown), this,
                                   [this] { TabControlLevel->setCurrentIndex(1); });
    mnuView->addSeparator();
    mnuClassicColours = mnuView->addAction("&Classic colours");
    mnuClassicColours->setCheckable(true);
    // triggered passes the action's new checked state, and ClassicColoursClick takes it as its
    // argument.
    connect(mnuClassicColours, &QAction::triggered, this, &TfrmMain::ClassicColoursClick);

    HelpMenu->setTitle("&Help");
    bar->addMenu(HelpMenu);

    // The grid's menu offers the same editing.
    popmenuClearMacro->addSeparator();
    popmenuClearMacro->addActions({mnuUndo, mnuRedo});
    popmenuClearMacro->addSeparator();
    popmenuClearMacro->addActions(
        {mnuCut, mnuCopy, mnuPaste, mnuSelectAll, mnuCopyMacro, mnuPasteMacro});

    // The keypad's menu: key types, then the whole key.
    popmenKeyType->addSeparator();
    popmenKeyType->addActions({mnuCopyKey, mnuCutKey, mnuPasteKey});
    popmenKeyType->addSeparator();
    popmenKeyType->addActions({mnuCopyLevel, mnuSwapKey});

    ShowClipboardTarget();  // the whole-key commands name the current key from the start

    // In the text fields Undo and Redo go to the definition's history (see eventFilter).
    EditName->installEventFilter(this);
    manualInput->edManualInput->installEventFilter(this);
}

// Three cases are handled: history keys in the two text fields, and key presses and focus arrivals
// on the keypad buttons. Every other event goes on to QMainWindow.
bool TfrmMain::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::ShortcutOverride &&
        (watched == EditName || watched == manualInput->edManualInput) &&
        IsHistoryKey(static_cast<QKeyEvent*>(e))) {
        return true;  // not taken by the field: the window's Undo or Redo runs
    }
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::FocusIn) {
        // The watched object is compared with each keypad button in turn. A key press on the
        // matching button returns at once with KeypadKeyPressed's answer, and true means the event
        // is used up.
        for (int key = 0; key < kKeyCount; ++key) {
            if (watched != keypadButtons[key]) {
                continue;
            }
            if (e->type() == QEvent::KeyPress) {
                return KeypadKeyPressed(key, static_cast<QKeyEvent*>(e));
            }
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            // When focus comes back because the window became active or a popup such as a context
            // menu closed, the clipboard target is left as it was. Focus from a click, Tab or an
            // arrow move makes the key the target.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                SetClipboardTarget(ClipTarget::Key);
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool TfrmMain::KeypadKeyPressed(int key, QKeyEvent* e) {
    // Ctrl and Alt combinations go on to the window, so shortcuts such as Ctrl+C or Ctrl+PageUp
    // still work while a keypad button has focus.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    // Keys are numbered row by row. The row is the index divided by the column count, the column
    // is the remainder, and the target is rebuilt below as row * kKeypadColumns + column.
    int row = key / kKeypadColumns;
    int column = key % kKeypadColumns;
    switch (e->key()) {
        case Qt::Key_Left:
            // Moves stop at the edges and do not wrap. Left in column 0 stays in column 0, so the
            // target equals the key and the press is taken with no change.
            column = std::max(column - 1, 0);
            break;
        case Qt::Key_Right:
            column = std::min(column + 1, kKeypadColumns - 1);
            break;
        case Qt::Key_Up:
            row = std::max(row - 1, 0);
            break;
        case Qt::Key_Down:
            // The last row is kKeyCount / kKeypadColumns - 1, worked out with integer division.
            row = std::min(row + 1, kKeyCount / kKeypadColumns - 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            keypadButtons[key]->click();  // as a click: on to the grid
            return true;
        case Qt::Key_Menu:
        case Qt::Key_F10:
            // Menu alone, or F10 with exactly Shift, opens the key's menu at the button's centre,
            // as a right click would. Plain F10 and any other F10 combination go on to the window.
            if (e->key() == Qt::Key_F10 && e->modifiers() != Qt::ShiftModifier) {
                return false;
            }
            KeypadButtonRightClick(
                key, keypadButtons[key]->mapToGlobal(keypadButtons[key]->rect().center()));
            return true;
        default:
            return false;
    }
    const int target = row * kKeypadColumns + column;
    if (target != key) {
        // SelectKey updates the model and the focus policies first, then the screen is refilled
        // for the new key, and focus moves last. The focus-in with TabFocusReason passes through
        // eventFilter and makes the key the clipboard target.
        SelectKey(target);
        CopyDataToScreen(model_.NumOfElements());
        keypadButtons[target]->setFocus(Qt::TabFocusReason);
    }
    return true;
}

void TfrmMain::SelectKey(int key) {
    model_.SetKey(static_cast<uint8_t>(key));
    // Only the selected button accepts Tab focus and all others accept none, so Tab enters the
    // keypad at the current key and the arrows move within it.
    for (int k = 0; k < kKeyCount; ++k) {
        keypadButtons[k]->setFocusPolicy(k == key ? Qt::TabFocus : Qt::NoFocus);
    }
    keypadButtons[key]->setChecked(true);
    ShowClipboardTarget();  // the Edit menu names the key
}

void TfrmMain::ShowKeyType(int key) {
    // The model's current key is swapped for the shown key only while CopyKeyParametersToScreen
    // reads that key's parameters, then restored, so the selection is unchanged afterwards.
    const uint8_t current = model_.Key();
    model_.SetKey(static_cast<uint8_t>(key));
    CopyKeyParametersToScreen(keypadButtons[key]);
    model_.SetKey(current);
}

void TfrmMain::SetClassicColours(bool classic) {
    // The check mark is set first because UpdatePortPanel reads it to choose which red to use.
    mnuClassicColours->setChecked(classic);
    Grid->SetClassicColours(classic);
    UpdatePortPanel();
}

void TfrmMain::ClassicColoursClick(bool classic) {
    SetClassicColours(classic);
    try {
        // A std::system_error from WriteClassicColours is shown only as a warning, and the menu
        // state stays as clicked.
        WriteClassicColours(services_.folders.data, classic);
    } catch (const std::system_error& e) {
        // The colours still change for this run.
        services_.prompter->Notice("Warning", e.what(), common::MessageIcon::kWarning);
    }
}

}  // namespace editor
