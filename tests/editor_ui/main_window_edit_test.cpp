// SPDX-License-Identifier: GPL-3.0-or-later
// Editing in the main window: cursor, deleting, byte counter, key types, levels, views,
// name, auto-repeat and the caption.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QToolButton>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

// Makes the current macro 'a', 'b', ... and refreshes the window.
void FillMacro(TfrmMain& w, int count) {
    // Removes entry 0 until RemoveKey reports that nothing was left to remove, so the macro is
    // empty whatever the window started with.
    while (w.Model().RemoveKey(0)) {
    }
    int32_t pos = 0;
    // pos is shared by every InsertByte call; the tests expect the entries in the order a, b, c,
    // so each call leaves pos after the byte it inserted.
    for (int i = 0; i < count; ++i) {
        w.Model().InsertByte(pos, 'a' + i);
    }
    // The model was edited directly, so the grid is redrawn from it here; nothing on screen shows
    // the loop's entries before this call.
    w.CopyDataToScreen(count);
    // Clears the pending flag the inserts left, so a test can tell whether its own step marked a
    // change; the Backspace-on-cell-0 case expects false.
    w.ChangesPending(false);
}

// Maps offsets to the letters FillMacro writes, so expected contents can name positions: {0, 2, 3}
// gives {'a', 'c', 'd'}.
std::vector<int32_t> Letters(std::initializer_list<int> indexes) {
    std::vector<int32_t> out;
    for (int i : indexes) {
        out.push_back('a' + i);
    }
    return out;
}

}  // namespace

class MainWindowEditTest : public QObject {
    Q_OBJECT
private slots:
    void insertsLandAtTheCursorAndMoveIt() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QTest::keyClick(w->Grid, 'a');
        QCOMPARE(w->Grid->CursorIndex(), 1);
        QCOMPARE(w->Grid->CellText(0), QString("a"));
        FillMacro(*w, 3);
        // Index 20 lies past the three entries, so the typed key is appended at index 3 and the
        // cursor moves to 4, not 21.
        w->Grid->SetCursorIndex(20);
        QTest::keyClick(w->Grid, 'z');
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'a', 'b', 'c', 'z'}));
        QCOMPARE(w->Grid->CursorIndex(), 4);
        // Typing inside the macro inserts before the cursor's entry: y lands at 1, b, c and z move
        // right, and the cursor follows to 2.
        w->Grid->SetCursorIndex(1);
        QTest::keyClick(w->Grid, 'y');
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'a', 'y', 'b', 'c', 'z'}));
        QCOMPARE(w->Grid->CursorIndex(), 2);

        // The bottom-right cell can never take the cursor.
        w->Grid->scrollToBottom();
        // The grid has 8 columns, so row 13 holds indexes 104 to 111; clicking 111, the
        // bottom-right cell, leaves the cursor where it was.
        const QRect last = w->Grid->visualItemRect(w->Grid->item(13, 7));
        QTest::mouseClick(w->Grid->viewport(), Qt::LeftButton, {}, last.center());
        QCOMPARE(w->Grid->CursorIndex(), 2);
        // Row 13, column 6 is 13 * 8 + 6 = 110, the last index the cursor accepts; Right arrow
        // from there stays at 110.
        QTest::mouseClick(w->Grid->viewport(), Qt::LeftButton, {},
                          w->Grid->visualItemRect(w->Grid->item(13, 6)).center());
        QCOMPARE(w->Grid->CursorIndex(), 110);
        QTest::keyClick(w->Grid, Qt::Key_Right);
        QCOMPARE(w->Grid->CursorIndex(), 110);
    }

    void deletingCellsAndRanges() {
        using Select = std::function<void(MacroGrid*)>;
        // One row per delete scenario: the setup that places cursor and selection, the key
        // pressed, the entries expected to remain as letter offsets, the expected cursor and
        // whether a change is pending.
        const struct {
            const char* name;
            Select select;
            Qt::Key key;
            std::vector<int32_t> left;
            int cursor;
            bool pending;
        } cases[] = {
            {"Backspace on cell 0", [](MacroGrid* g) { g->SetCursorIndex(0); }, Qt::Key_Backspace,
             Letters({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), 0,
             false},
            {"Backspace removes the entry before the cursor",
             [](MacroGrid* g) { g->SetCursorIndex(3); }, Qt::Key_Backspace,
             Letters({0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), 2, true},
            // Nothing changed, so nothing is pending.
            {"Delete behind the end removes nothing", [](MacroGrid* g) { g->SetCursorIndex(40); },
             Qt::Key_Delete,
             Letters({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), 40,
             false},
            {"Delete a 2 x 2 block from its top left",
             [](MacroGrid* g) {
                 // Rows 1 and 2, columns 0 and 1, cover indexes 8, 9, 16 and 17, the four letters
                 // missing from the expected list.
                 g->SetCursorIndex(8);
                 g->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
             },
             Qt::Key_Delete, Letters({0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19}), 8,
             true},
            {"Delete a block whose cursor ended bottom right",
             [](MacroGrid* g) {
                 // Same block with the cursor on 17, its bottom-right cell: the cursor still ends
                 // at 8, the block's first index.
                 g->SetCursorIndex(17);
                 g->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
             },
             Qt::Key_Delete, Letters({0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 18, 19}), 8,
             true},
            {"Backspace on a range removes the range",
             [](MacroGrid* g) {
                 // Row 0, columns 2 to 4, is indexes 2, 3 and 4; Backspace on a range removes the
                 // range itself rather than the entry before the cursor.
                 g->SetCursorIndex(2);
                 g->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 4), true);
             },
             Qt::Key_Backspace,
             Letters({0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}), 2, true},
        };
        // Each case gets a fresh fixture and window, so no cursor, selection or pending flag
        // carries over between cases.
        for (const auto& c : cases) {
            EditorFixture f;
            auto w = f.MakeWindow();
            FillMacro(*w, 20);
            c.select(w->Grid);
            QTest::keyClick(w->Grid, c.key);
            QVERIFY2(Entries(w->Model()) == c.left, c.name);
            QCOMPARE(w->Grid->CursorIndex(), c.cursor);
            QCOMPARE(w->IsChangesPending(), c.pending);
            // After any of these keys the selection collapses to exactly one range of a single
            // cell.
            QCOMPARE(w->Grid->selectedRanges().size(), 1);
            QCOMPARE(w->Grid->selectedRanges()[0].rowCount() *
                         w->Grid->selectedRanges()[0].columnCount(),
                     1);
        }
    }

    void doubleClickAndEraseAll() {
        EditorFixture f;
        auto w = f.MakeWindow();
        FillMacro(*w, 12);
        w->Grid->SetCursorIndex(1);
        const QRect cell = w->Grid->visualItemRect(w->Grid->item(0, 1));
        // Double-clicking cell (0, 1) removes entry 1, so b is gone and c moves up to index 1.
        QTest::mouseDClick(w->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(Entries(w->Model()).front(), int32_t{'a'});
        QCOMPARE(Entries(w->Model())[1], int32_t{'c'});
        // The selection covers 16 cells, more than the 12 entries; Clear Macro empties the macro
        // anyway and marks a change.
        w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 7), true);
        w->menuitemClearMacro->trigger();
        QVERIFY(Entries(w->Model()).empty());
        // The label shows bytes still free: an empty macro leaves all 100.
        QCOMPARE(w->lblBytesUsed->text(), QString("100"));
        QVERIFY(w->IsChangesPending());
    }

    void byteCounterAndGaugeCountDeviceBytes() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QCOMPARE(w->lblBytesUsed->text(), QString("100"));
        QCOMPARE(w->Gauge1->value(), 0);
        QTest::keyClick(w->Grid, 'a');
        w->urnLEDOn2->trigger();
        w->picker->btnDelay->click();
        // These three entries cost six device bytes: the label counts down to 100 - 6 = 94 while
        // the gauge counts up to 6.
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'a', kLedOn, MakeDelay(50)}));
        QCOMPARE(w->lblBytesUsed->text(), QString("94"));
        QCOMPARE(w->Gauge1->value(), 6);
        w->urnLEDOn1->trigger();
        w->FlashLED1->trigger();
        QCOMPARE(w->Grid->CellText(3), QString("led off"));
        QCOMPARE(w->Grid->CellText(4), QString("led flash"));
        // The led off and led flash entries add four more bytes, 94 - 4 = 90.
        QCOMPARE(w->lblBytesUsed->text(), QString("90"));
    }

    void keyTypesAndTheirImages() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QToolButton* key5 = w->keypadButtons[4];
        // Button index 4 is shown to the user as Key 5; the right click selects that key and
        // checks only its button.
        w->KeypadButtonRightClick(4, QPoint(10, 10));
        QCOMPARE(int(w->Model().Key()), 4);
        QVERIFY(key5->isChecked());
        QVERIFY(!w->keypadButtons[0]->isChecked());
        QCOMPARE(w->lblMacroHeader->text(), QString("Macro for Key 5, Level 1"));
        QVERIFY(!w->ShiftKeyMenuItem->isChecked());
        w->ShiftKeyMenuItem->trigger();
        // Closes the key-type menu the right click opened before the model is checked.
        w->popmenKeyType->close();
        QCOMPARE(w->Model().Keytype(), ktShift);
        // Equal cache keys show the keypad button carries the same icon as the chosen menu item.
        QCOMPARE(key5->icon().cacheKey(), w->ShiftKeyMenuItem->icon().cacheKey());
        QVERIFY(w->IsChangesPending());

        // Toggle replaces shift; the checked item chosen again makes the key normal.
        w->KeypadButtonRightClick(4, QPoint(10, 10));
        QVERIFY(w->ShiftKeyMenuItem->isChecked());
        w->ToggleKeyMenuItem->trigger();
        w->popmenKeyType->close();
        QCOMPARE(w->Model().Keytype(), ktToggle);
        QVERIFY(!w->ShiftKeyMenuItem->isChecked());
        QCOMPARE(key5->icon().cacheKey(), w->ToggleKeyMenuItem->icon().cacheKey());
        w->KeypadButtonRightClick(4, QPoint(10, 10));
        QVERIFY(w->ToggleKeyMenuItem->isChecked());
        w->ToggleKeyMenuItem->trigger();
        w->popmenKeyType->close();
        QCOMPARE(w->Model().Keytype(), ktNormal);
        // A normal key carries no icon.
        QVERIFY(key5->icon().isNull());
    }

    void levelTabsSwitchMacroAndColour() {
        EditorFixture f;
        auto w = f.MakeWindow();
        // Each level has its own keypad background, checked here when going to level 2 and back to
        // level 1.
        QCOMPARE(w->pnlKeypad->palette().color(QPalette::Window), QColor(166, 202, 240));
        w->keypadButtons[2]->click();
        QTest::keyClick(w->Grid, 'a');
        w->TabControlLevel->setCurrentIndex(1);
        QCOMPARE(w->pnlKeypad->palette().color(QPalette::Window), QColor(128, 128, 128));
        QCOMPARE(w->lblMacroHeader->text(), QString("Macro for Key 3, Level 2"));
        // Level 2 of key 3 is empty; an empty cell shows a single space.
        QCOMPARE(w->Grid->CellText(0), QString(" "));
        QTest::keyClick(w->Grid, 'b');
        QTest::keyClick(w->Grid, 'c');
        w->TabControlLevel->setCurrentIndex(0);
        // Each level keeps its own cursor: 1 after a on level 1, 2 after b and c on level 2.
        QCOMPARE(w->Grid->CursorIndex(), 1);
        QCOMPARE(w->Grid->CellText(0), QString("a"));
        QCOMPARE(w->pnlKeypad->palette().color(QPalette::Window), QColor(166, 202, 240));
        w->TabControlLevel->setCurrentIndex(1);
        QCOMPARE(w->Grid->CursorIndex(), 2);
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'b', 'c'}));
    }

    void viewToggleChangesOnlyTexts() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->AddByte(10);
        w->AddByte(255);
        w->urnLEDOn2->trigger();
        const auto before = Entries(w->Model());
        // Opens the grid's right-click menu, whose view items are checked and triggered here.
        w->GridRightClick(QPoint(5, 5));
        QVERIFY(w->menuitemViewKeysAsText->isChecked());
        w->menuitemViewKeysAsHex->trigger();
        w->popmenuClearMacro->close();
        QCOMPARE(w->Grid->CellText(0), QString("0x0A"));
        QCOMPARE(w->Grid->CellText(1), QString("0xFF"));
        // The led on entry is shown as four hex digits; cell 3, past the end where the cursor
        // sits, stays a space.
        QCOMPARE(w->Grid->CellText(2), QString("0x4009"));
        QCOMPARE(w->Grid->CellText(3), QString(" "));
        QCOMPARE(w->Grid->CursorIndex(), 3);
        w->GridRightClick(QPoint(5, 5));
        QVERIFY(w->menuitemViewKeysAsHex->isChecked());
        QVERIFY(!w->menuitemViewKeysAsText->isChecked());
        w->menuitemViewKeysAsText->trigger();
        w->popmenuClearMacro->close();
        QCOMPARE(w->Grid->CellText(0), QString("LF"));
        QCOMPARE(w->Grid->CellText(2), QString("led on"));
        // Switching views only changes cell texts; the entries are the same as before.
        QCOMPARE(Entries(w->Model()), before);
    }

    void nameAndAutoRepeatBelongToTheMacro() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QCOMPARE(w->EditName->maxLength(), 25);
        QTest::keyClicks(w->EditName, "Login");
        QCOMPARE(QString::fromStdString(w->Model().GetMacroName()), QString("Login"));
        QVERIFY(w->IsChangesPending());
        QTest::mouseClick(w->chkboxAutoRepeat, Qt::LeftButton);
        QVERIFY(w->Model().CanAutoRepeat());
        // Name and auto-repeat belong to each macro: key 2 shows its own empty values, and key 1
        // gets Login and the tick back.
        w->keypadButtons[1]->click();
        QCOMPARE(w->EditName->text(), QString());
        QVERIFY(!w->chkboxAutoRepeat->isChecked());
        w->keypadButtons[0]->click();
        QCOMPARE(w->EditName->text(), QString("Login"));
        QVERIFY(w->chkboxAutoRepeat->isChecked());

        // The limit is said: in the empty field, and when a character is refused at it.
        w->keypadButtons[2]->click();
        QVERIFY2(w->EditName->placeholderText().contains("25"),
                 qPrintable(w->EditName->placeholderText()));
        // The tooltip checked below only shows for a visible window, so the window is shown and
        // exposed first.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::keyClicks(w->EditName, QString(25, 'n'));
        QVERIFY(!QToolTip::isVisible());
        // The 26th character is refused, the text keeps its 25 n's, and the tooltip appears
        // asynchronously, hence QTRY_VERIFY.
        QTest::keyClicks(w->EditName, "o");
        QCOMPARE(w->EditName->text(), QString(25, 'n'));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("A macro name holds 25 characters at most."));
        // Hidden so the tooltip does not stay up after the test.
        QToolTip::hideText();
    }

    void captionGainsOneStar() {
        EditorFixture f;
        auto w = f.MakeWindow();
        QCOMPARE(w->windowTitle(), QString("Padwright317 - untitled.ckd"));
        QVERIFY(!w->ToolBtnSave->isEnabled());
        QTest::keyClick(w->Grid, 'a');
        // The first edit adds one star and enables Save; later edits to the grid or the name add
        // no second star.
        QCOMPARE(w->windowTitle(), QString("Padwright317 - untitled.ckd*"));
        QVERIFY(w->ToolBtnSave->isEnabled());
        QTest::keyClick(w->Grid, 'b');
        QTest::keyClicks(w->EditName, "x");
        QCOMPARE(w->windowTitle(), QString("Padwright317 - untitled.ckd*"));
        // Queues the path the save dialog returns, since an untitled definition asks for a name.
        f.dialogs.Push(f.Path("k.ckd"));
        QVERIFY(w->ToolBtnSaveClick());
        // After the save the caption shows the new file name without a star, and Save is disabled
        // again.
        QCOMPARE(w->windowTitle(), QString("Padwright317 - k.ckd"));
        QVERIFY(!w->ToolBtnSave->isEnabled());
    }
};

BRONTEL_QT_TEST(MainWindowEditTest);

}  // namespace editor::test

#include "main_window_edit_test.moc"
