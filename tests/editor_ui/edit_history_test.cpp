// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history: every edit undoes and redoes, runs of typing are one step, and Save
// follows the saved definition.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/manual_input.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

// A definition to start from: key 1 "abcdef", key 3 "xy" on level 2, saved.
void Prepare(EditorFixture& f, TfrmMain& w) {
    // Key 1 gets six entries, and key 3 (index 2) gets two on level 2. The view returns to key 1,
    // level 1 before saving.
    QTest::keyClicks(w.Grid, "abcdef");
    w.keypadButtons[2]->click();
    w.TabControlLevel->setCurrentIndex(1);
    QTest::keyClicks(w.Grid, "xy");
    w.TabControlLevel->setCurrentIndex(0);
    w.keypadButtons[0]->click();
    f.dialogs.Push(f.Path("start.ckd"));
    QVERIFY(w.ToolBtnSaveClick());
    // The cursor is moved after the save, so edits in the cases start in the middle of "abcdef".
    w.Grid->SetCursorIndex(2);
}

}  // namespace

class EditHistoryTest : public QObject {
    Q_OBJECT
private slots:
    // Each case makes one edit and expects exactly one new undo step, with that label. Undo must
    // return the saved content and clear the pending flag and the "*". Redo must restore the
    // edited content.
    void everyEditUndoesAndRedoesAsOneStep() {
        using Edit = std::function<void(TfrmMain&)>;
        const struct {
            const char* name;
            Edit edit;
            const char* undoText;
        } cases[] = {
            {"typed characters", [](TfrmMain& w) { QTest::keyClicks(w.Grid, "Hi there"); },
             "&Undo typing"},
            {"picker keys", [](TfrmMain& w) { w.picker->KeyButton(30)->click(); }, "&Undo typing"},
            {"delay", [](TfrmMain& w) { w.picker->btnDelay->click(); }, "&Undo insert delay"},
            {"manual input",
             [](TfrmMain& w) {
                 w.manualInput->edManualInput->setText("200");
                 w.manualInput->InsertValue();
             },
             "&Undo insert byte"},
            {"LED command", [](TfrmMain& w) { w.urnLEDOn2->trigger(); },
             "&Undo insert LED command"},
            {"erase macro", [](TfrmMain& w) { w.menuitemClearMacro->trigger(); },
             "&Undo erase macro"},
            {"delete", [](TfrmMain& w) { QTest::keyClick(w.Grid, Qt::Key_Delete); },
             "&Undo delete"},
            {"backspace over a range",
             [](TfrmMain& w) {
                 // The range is row 0, columns 1 to 4, so one Backspace removes four entries as a
                 // single step.
                 w.Grid->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 4), true);
                 QTest::keyClick(w.Grid, Qt::Key_Backspace);
             },
             "&Undo delete"},
            {"key type",
             [](TfrmMain& w) {
                 w.KeypadButtonRightClick(2, QPoint());
                 w.ToggleKeyMenuItem->trigger();
                 w.popmenKeyType->close();
             },
             "&Undo change key type"},
            {"name", [](TfrmMain& w) { QTest::keyClicks(w.EditName, "Login"); },
             "&Undo rename macro"},
            {"auto-repeat", [](TfrmMain& w) { w.chkboxAutoRepeat->click(); },
             "&Undo change auto-repeat"},
            {"copy level", [](TfrmMain& w) { w.mnuCopyLevel->trigger(); }, "&Undo copy level"},
            {"swap keys", [](TfrmMain& w) { w.SwapCurrentKeyWith(2); }, "&Undo swap keys"},
            {"cut key", [](TfrmMain& w) { w.mnuCutKey->trigger(); }, "&Undo cut key"},
        };
        for (const auto& c : cases) {
            EditorFixture f;
            auto w = f.MakeWindow();
            Prepare(f, *w);
            // Snapshots of the whole keypad content let undo and redo be checked against the exact
            // states before and after the edit.
            const TKeypadContent before = w->Model().Content();
            const int steps = w->UndoStack()->count();
            c.edit(*w);
            const TKeypadContent after = w->Model().Content();
            // An edit that changed nothing would make the undo checks below meaningless.
            QVERIFY2(!(after == before), c.name);
            QVERIFY2(w->IsChangesPending(), c.name);
            QCOMPARE(w->UndoStack()->count(), steps + 1);
            QCOMPARE(w->mnuUndo->text(), QString(c.undoText));
            // The tooltip is the menu text without its '&' mnemonic marker.
            QCOMPARE(w->mnuUndo->toolTip(), QString(c.undoText).remove('&'));

            w->mnuUndo->trigger();
            // Before is the saved state, so undoing to it means nothing is pending.
            QVERIFY2(w->Model().Content() == before, c.name);
            QVERIFY2(!w->IsChangesPending(), c.name);
            QVERIFY2(!w->windowTitle().endsWith('*'), c.name);
            QCOMPARE(w->mnuRedo->text(), QString(c.undoText).replace("&Undo", "&Redo"));
            w->mnuRedo->trigger();
            QVERIFY2(w->Model().Content() == after, c.name);
            QVERIFY2(w->IsChangesPending(), c.name);
            // The screen shows what the model holds.
            QCOMPARE(w->Grid->CellText(0), QString::fromStdString(w->Model().GetDisplayValue(0)));
        }
    }

    // Undone with the cursor left far below the entries: the entries come back into view, the
    // grid does not look empty.
    void undoShowsTheChangedEntries() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::keyClicks(w->Grid, "abcdefghij");
        auto inView = [&w](int index) {
            const QTableWidgetItem* cell =
                w->Grid->item(index / MacroGrid::kColumns, index % MacroGrid::kColumns);
            return w->Grid->viewport()->rect().contains(w->Grid->visualItemRect(cell));
        };
        // The window is shown so the grid has a real viewport. Moving the cursor to index 105
        // scrolls cell 0 out of view.
        w->Grid->SetCursorIndex(105);
        QVERIFY(!inView(0));
        w->menuitemClearMacro->trigger();
        QVERIFY(Entries(w->Model()).empty());
        w->mnuUndo->trigger();
        QCOMPARE(Entries(w->Model()).size(), size_t{10});
        QVERIFY(inView(0));
    }

    void typingRunsEndWhereTheCursorMoves() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QTest::keyClicks(w->Grid, "abc");
        // The picker key lands where typing left the cursor, so it joins the same run.
        w->picker->KeyButton(31)->click();  // "s" on the picker goes on with the run
        // Moving the cursor ends the run, so "xy" is a second step. Switching keys ends it again,
        // and "z" on key 2 is the third.
        w->Grid->SetCursorIndex(0);
        QTest::keyClicks(w->Grid, "xy");
        w->keypadButtons[1]->click();
        QTest::keyClicks(w->Grid, "z");
        QCOMPARE(w->UndoStack()->count(), 3);

        w->mnuUndo->trigger();
        // Undo switches the view to the key where the step was made.
        QCOMPARE(int(w->Model().Key()), 1);
        QVERIFY(Entries(w->Model()).empty());
        w->mnuUndo->trigger();
        QCOMPARE(int(w->Model().Key()), 0);
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'a', 'b', 'c', 's'}));
        QCOMPARE(w->Grid->CursorIndex(), 0);  // back where the run began
        w->mnuUndo->trigger();
        QVERIFY(Entries(w->Model()).empty());
        // With every step undone, the window is back at its untouched start, so nothing is
        // pending.
        QVERIFY(!w->mnuUndo->isEnabled());
        QVERIFY(!w->IsChangesPending());
    }

    void undoShowsTheKeyAndLevelOfTheStep() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->keypadButtons[4]->click();
        w->TabControlLevel->setCurrentIndex(1);
        QTest::keyClicks(w->Grid, "hi");
        w->TabControlLevel->setCurrentIndex(0);
        // The view moves to key 10, level 1, so undo has to bring it back to key 5, level 2.
        w->keypadButtons[9]->click();
        w->mnuUndo->trigger();
        QCOMPARE(int(w->Model().Key()), 4);
        QCOMPARE(int(w->Model().Level()), 1);
        QVERIFY(w->keypadButtons[4]->isChecked());
        QCOMPARE(w->TabControlLevel->currentIndex(), 1);
        QCOMPARE(w->lblMacroHeader->text(), QString("Macro for Key 5, Level 2"));
        // Level 2 gives the keypad panel this grey.
        QCOMPARE(w->pnlKeypad->palette().color(QPalette::Window), QColor(128, 128, 128));
    }

    void saveFollowsTheSavedDefinition() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QTest::keyClick(w->Grid, 'a');
        f.dialogs.Push(f.Path("k.ckd"));
        QVERIFY(w->ToolBtnSaveClick());
        QTest::keyClick(w->Grid, 'b');
        // The "*" marks changes that are not saved.
        QCOMPARE(w->windowTitle(), QString("Padwright317 - k.ckd*"));

        // Back at the saved definition: nothing to save, no "*", no question.
        w->mnuUndo->trigger();
        QCOMPARE(Entries(w->Model()), std::vector<int32_t>{'a'});
        // Save is disabled while nothing is pending.
        QVERIFY(!w->ToolBtnSave->isEnabled());
        QCOMPARE(w->windowTitle(), QString("Padwright317 - k.ckd"));
        // Further back than the save is a change again.
        w->mnuUndo->trigger();
        QVERIFY(w->ToolBtnSave->isEnabled());
        QCOMPARE(w->windowTitle(), QString("Padwright317 - k.ckd*"));
        w->mnuRedo->trigger();
        QVERIFY(!w->ToolBtnSave->isEnabled());

        // Changed by hand back to what was saved counts as unchanged too.
        QTest::keyClick(w->Grid, 'c');
        // 'c' then Backspace leaves two undo steps, but the content equals the saved file, and
        // that is what the pending flag follows.
        QTest::keyClick(w->Grid, Qt::Key_Backspace);
        QVERIFY(!w->IsChangesPending());
        w->ToolBtnNewClick();
        QVERIFY(f.prompter.Records().empty());

        // New and Open begin a new history.
        QVERIFY(!w->mnuUndo->isEnabled());
        // 'd' makes a change, so Open asks; the queued No drops it before k.ckd is read.
        QTest::keyClick(w->Grid, 'd');
        f.prompter.Push(common::Answer::kNo);
        f.dialogs.Push(f.Path("k.ckd"));
        w->ToolBtnOpenClick();
        QCOMPARE(Entries(w->Model()), std::vector<int32_t>{'a'});
        // Open starts an empty history.
        QCOMPARE(w->UndoStack()->count(), 0);
        QVERIFY(!w->IsChangesPending());
    }
};

BRONTEL_QT_TEST(EditHistoryTest);

}  // namespace editor::test

#include "edit_history_test.moc"
