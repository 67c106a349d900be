// SPDX-License-Identifier: GPL-3.0-or-later
// The window with the keyboard alone: shortcuts wherever the focus is, the keypad's arrows,
// leaving the grid, and what a screen reader is told.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/manual_input.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

// The window is shown and activated because keyboard shortcuts and QApplication::focusWidget
// follow focus only in an active window; a timeout only warns, so the test then fails at its own
// focus checks.
std::unique_ptr<TfrmMain> ActiveWindow(EditorFixture& f) {
    auto w = f.MakeWindow();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) {
        qWarning("the window did not become active");
    }
    return w;
}

// Sends the key to whatever has the focus, as the keyboard would.
void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Keys go to the focused widget rather than to a fixed one, so each test also checks where the
    // focus has moved.
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    // Every place gets a new fixture and window so the prompter, dialog and launcher records start
    // empty for each; typing "ab" then gives two entries, which one Ctrl+Z must clear and
    // Ctrl+Shift+Z or Ctrl+Y must bring back.
    void shortcutsWorkWhereverTheFocusIs() {
        using Focus = std::function<QWidget*(TfrmMain&)>;
        const struct {
            const char* name;
            Focus focus;
        } places[] = {
            {"grid", [](TfrmMain& w) -> QWidget* { return w.Grid; }},
            {"name", [](TfrmMain& w) -> QWidget* { return w.EditName; }},
            {"keypad", [](TfrmMain& w) -> QWidget* { return w.keypadButtons[0]; }},
            {"level tabs", [](TfrmMain& w) -> QWidget* { return w.TabControlLevel; }},
            {"manual input", [](TfrmMain& w) -> QWidget* { return w.manualInput->edManualInput; }},
        };
        for (const auto& place : places) {
            EditorFixture f;
            auto w = ActiveWindow(f);
            QTest::keyClicks(w->Grid, "ab");
            place.focus(*w)->setFocus();
            QCOMPARE(QApplication::focusWidget(), place.focus(*w));

            Key(Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(Entries(w->Model()).empty(), place.name);
            Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(Entries(w->Model()).size() == 2, place.name);
            Key(Qt::Key_Z, Qt::ControlModifier);
            Key(Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(Entries(w->Model()).size() == 2, place.name);

            Key(Qt::Key_PageDown, Qt::ControlModifier);
            QVERIFY2(w->Model().Level() == 1, place.name);
            Key(Qt::Key_PageUp, Qt::ControlModifier);
            QVERIFY2(w->Model().Level() == 0, place.name);

            // Null answers cancel both the Save and the Save As dialog, yet each still records its
            // setup, which makes the two saves counted.
            f.dialogs.Push(std::nullopt);
            Key(Qt::Key_S, Qt::ControlModifier);
            f.dialogs.Push(std::nullopt);
            Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY2(f.dialogs.saved.size() == 2, place.name);
            // Ctrl+O and Ctrl+N must each ask one question; after the No to Ctrl+N's question the
            // macro must be empty, whichever widget had the focus.
            f.prompter.Push(common::Answer::kCancel);
            Key(Qt::Key_O, Qt::ControlModifier);
            f.prompter.Push(common::Answer::kNo);
            Key(Qt::Key_N, Qt::ControlModifier);
            QVERIFY2(f.prompter.Records().size() == 2, place.name);
            QVERIFY2(Entries(w->Model()).empty(), place.name);

            // F1 must hand the help PDF to the launcher, the only document this fixture has seen.
            Key(Qt::Key_F1);
            QVERIFY2(f.launcher.documents.size() == 1, place.name);
            QVERIFY(f.launcher.documents[0].endsWith("Help/Padwright317.pdf"));
        }
    }

    // Tab, Return, Escape and Shift+Tab are taken as entries 9, 13, 27 and 9 instead of moving the
    // focus, so the grid keeps it.
    void theGridStillTakesTabEnterAndEsc() {
        EditorFixture f;
        auto w = ActiveWindow(f);
        w->Grid->setFocus();
        for (int key : {Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape}) {
            Key(key);
        }
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{9, 13, 27, 9}));
        QCOMPARE(QApplication::focusWidget(), w->Grid);

        // Ctrl+Tab and Ctrl+Shift+Tab leave it.
        Key(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(QApplication::focusWidget() != w->Grid);
        w->Grid->setFocus();
        Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != w->Grid);
        QCOMPARE(Entries(w->Model()).size(), size_t{4});

        // Shift held down in the grid and released after the focus left: the on-screen Shift
        // lets go too, and "2" on the picker gives "2", not "@".
        w->Grid->setFocus();
        // The press checks the on-screen left Shift; its release, sent to another widget after
        // Ctrl+Shift+Backtab moved the focus, must still uncheck it, so picker key 3 gives '2'
        // (50).
        QTest::keyPress(w->Grid, Qt::Key_Shift, Qt::ShiftModifier);
        QVERIFY(w->picker->sbtnLShift->isChecked());
        Key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != w->Grid);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
        QVERIFY(!w->picker->sbtnLShift->isChecked());
        w->picker->KeyButton(3)->click();
        QCOMPARE(Entries(w->Model()).back(), int32_t{'2'});
    }

    // The keypad moves like rows of four keys with no wrap: from key 0, Left and Up stay at 0,
    // Right gives 1, Down gives 5 and 9, Right gives 10, 11 and stays at 11 at the row's end.
    void arrowsMoveOverTheKeypad() {
        EditorFixture f;
        auto w = ActiveWindow(f);
        w->keypadButtons[0]->setFocus();
        const struct {
            int key;
            int selected;
        } moves[] = {
            {Qt::Key_Left, 0}, {Qt::Key_Up, 0},     {Qt::Key_Right, 1},  {Qt::Key_Down, 5},
            {Qt::Key_Down, 9}, {Qt::Key_Right, 10}, {Qt::Key_Right, 11}, {Qt::Key_Right, 11},
        };
        for (const auto& m : moves) {
            Key(m.key);
            QCOMPARE(int(w->Model().Key()), m.selected);
            QCOMPARE(QApplication::focusWidget(), w->keypadButtons[m.selected]);
            QVERIFY(w->keypadButtons[m.selected]->isChecked());
        }
        // Six Downs from 11 pass 15 and 19 to 23, the last row, where the other three stay.
        for (int i = 0; i < 6; ++i) {
            Key(Qt::Key_Down);
        }
        QCOMPARE(int(w->Model().Key()), 23);
        // The header counts keys and levels from one: key index 23 on level 0 reads "Key 24, Level
        // 1".
        QCOMPARE(w->lblMacroHeader->text(), QString("Macro for Key 24, Level 1"));
        // Tab reaches only the selected key.
        QCOMPARE(w->keypadButtons[23]->focusPolicy(), Qt::TabFocus);
        QCOMPARE(w->keypadButtons[0]->focusPolicy(), Qt::NoFocus);
        // The key's menu, from the keyboard.
        Key(Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(w->popmenKeyType->isVisible());
        w->popmenKeyType->close();
        w->keypadButtons[23]->setFocus();
        // Enter goes on to the grid, where typing fills the key's macro.
        Key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Grid);
        Key(Qt::Key_Q);
        QCOMPARE(Entries(w->Model(), 23, 0), std::vector<int32_t>{'q'});
        QVERIFY(w->TabControlLevel->focusPolicy() & Qt::TabFocus);
    }

    // Names count from one, so key index 10 is "Key 11", and a toggle key gets ", toggle level".
    // Grid cells run eight to a row, so entry n sits at row n/8, column n%8; entry 2 is the delay
    // at the default 200, entry 3 lies past the end and reads "empty".
    void keysAndCellsAreNamedForScreenReaders() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QCOMPARE(w->keypadButtons[10]->accessibleName(), QString("Key 11"));
        w->KeypadButtonRightClick(10, QPoint());
        w->ToggleKeyMenuItem->trigger();
        QCOMPARE(w->keypadButtons[10]->accessibleName(), QString("Key 11, toggle level"));
        w->AddByte('a');
        w->picker->btnDelay->click();
        auto name = [&](int cell) {
            return w->Grid->item(cell / 8, cell % 8)->data(Qt::AccessibleTextRole).toString();
        };
        QCOMPARE(name(1), QString("Entry 2: Dly 200"));
        QCOMPARE(name(2), QString("Entry 3: empty"));
    }

    void longTextsFitTheirCells() {
        EditorFixture f;
        auto w = f.MakeWindow();
        // The command prefix is set to 0x40 before two beeps, 'a' and 0 are each added at the end
        // of the macro; the first beep, 255, shows as 1020, four times the stored value, as delays
        // do.
        w->Model().SetCmdPrefix(0x40);
        for (int32_t entry : {MakeBeep(255), MakeBeep(250), int32_t{'a'}, 0}) {
            int32_t position = w->Model().NumOfElements();
            QVERIFY(w->Model().InsertByte(position, entry));
        }
        w->CopyDataToScreen(0);
        QCOMPARE(w->Grid->CellText(0), QString("Beep1020"));
        // Each of the four texts must be narrower than its column, measured in the cell's own font
        // when it sets one, otherwise in the grid's font.
        for (int cell = 0; cell < 4; ++cell) {
            QTableWidgetItem* item = w->Grid->item(0, cell);
            const QFont font = item->data(Qt::FontRole).isValid()
                                   ? item->data(Qt::FontRole).value<QFont>()
                                   : w->Grid->font();
            QVERIFY2(
                QFontMetrics(font).horizontalAdvance(item->text()) < w->Grid->columnWidth(cell),
                qPrintable(item->text()));
        }
        // Short texts keep the grid's font.
        QVERIFY(!w->Grid->item(0, 2)->data(Qt::FontRole).isValid());
    }
};

BRONTEL_QT_TEST(KeyboardTest);

}  // namespace editor::test

#include "keyboard_test.moc"
