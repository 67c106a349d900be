// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, copy and paste of grid selections, whole macros and whole keys.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include "editor/model/macro_entry.h"
#include "editor/ui/editor_clipboard.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/swap_key_dialog.h"
#include "editor_ui_fixture.h"

namespace editor::test {

namespace {

void SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

QString ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

// The current macro: "A", delay 200 ms, LED on, "@" escaped, then letters to fill.
void FillSample(TfrmMain& w) {
    QTest::keyClick(w.Grid, 'A', Qt::ShiftModifier);
    w.picker->btnDelay->click();
    w.urnLEDOn2->trigger();
    QTest::keyPress(w.Grid, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(w.Grid, '@', Qt::ShiftModifier);
    QTest::keyRelease(w.Grid, Qt::Key_Shift);
}

}  // namespace

class ClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void selectionGoesOutAsCodesTextAndComesBack() {
        EditorFixture f;
        auto w = f.MakeWindow();
        FillSample(*w);
        w->Grid->SetCursorIndex(0);
        w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 7), true);
        w->mnuCopy->trigger();
        QCOMPARE(ClipboardText(), QString("4140013240094040"));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(kClipMimeType));

        w->keypadButtons[5]->click();
        QTest::keyClicks(w->Grid, "xy");
        w->Grid->SetCursorIndex(1);
        w->mnuPaste->trigger();
        QCOMPARE(Entries(w->Model()),
                 (std::vector<int32_t>{'x', 'A', MakeDelay(50), kLedOn, kEscapedAtSign, 'y'}));
        QCOMPARE(w->Grid->CursorIndex(), 5);
        QCOMPARE(w->mnuUndo->text(), QString("&Undo paste"));

        // Text from another program is typed as its characters ("12" is two digits, not a
        // code), a line break as Enter; a range is replaced.
        SetClipboardText("12 A\r\n");
        w->Grid->SetCursorIndex(1);
        w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 1, 0, 3), true);
        w->mnuPaste->trigger();
        QCOMPARE(Entries(w->Model()),
                 (std::vector<int32_t>{'x', '1', '2', ' ', 'A', '\r', kEscapedAtSign, 'y'}));
        w->mnuUndo->trigger();
        QCOMPARE(Entries(w->Model()),
                 (std::vector<int32_t>{'x', 'A', MakeDelay(50), kLedOn, kEscapedAtSign, 'y'}));

        // Cut takes the entries out.
        w->Grid->SetCursorIndex(2);
        w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 3), true);
        w->mnuCut->trigger();
        QCOMPARE(ClipboardText(), QString("40013240 09").remove(' '));
        QCOMPARE(Entries(w->Model()), (std::vector<int32_t>{'x', 'A', kEscapedAtSign, 'y'}));
        QCOMPARE(w->mnuUndo->text(), QString("&Undo cut"));
    }

    void aPasteThatDoesNotFitInsertsNothing() {
        const struct {
            const char* name;
            QString clipboard;
            QString message;
        } cases[] = {
            // The two selected entries would make room for four bytes.
            {"over the budget", "abcde",
             "Macro Full! The paste needs 5 bytes and this macro has 4 free. Nothing was "
             "pasted."},
            {"characters the keypad cannot send", QString::fromUtf8("a\u20ACb\x01\u20AC"),
             QString::fromUtf8("The keypad cannot send these characters of the clipboard's "
                               "text: \"\u20AC\" (U+20AC), control character U+0001. Nothing "
                               "was pasted.")},
            {"an empty text", "", "The clipboard holds no text to paste."},
        };
        for (const auto& c : cases) {
            EditorFixture f;
            auto w = f.MakeWindow();
            for (int i = 0; i < 98; ++i) {
                w->AddByte('a');
            }
            f.dialogs.Push(f.Path("k.ckd"));
            QVERIFY(w->ToolBtnSaveClick());
            const auto before = Entries(w->Model());
            // With a range selected the range stays too.
            w->Grid->SetCursorIndex(0);
            w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
            SetClipboardText(c.clipboard);
            w->mnuPaste->trigger();
            QVERIFY2(Entries(w->Model()) == before, c.name);
            QCOMPARE(Messages(f.prompter).value(0), c.message);
            QVERIFY2(!w->IsChangesPending(), c.name);
            QCOMPARE(w->Grid->CellText(0), QString("a"));
        }

        // Under a definition whose prefix is "a", each "a" takes two bytes.
        EditorFixture f;
        auto w = f.MakeWindow();
        w->Model().SetCmdPrefix('a');
        QTest::keyClicks(w->Grid, QString(49, 'a'));
        QCOMPARE(w->Model().CodeCount(), 98);
        SetClipboardText("aa");
        w->mnuPaste->trigger();
        QCOMPARE(Messages(f.prompter).value(0),
                 QString("Macro Full! The paste needs 4 bytes and this macro has 2 free. "
                         "Nothing was pasted."));
        QCOMPARE(w->Model().NumOfElements(), 49);
    }

    void wholeMacrosAndKeysMoveToOtherKeys() {
        EditorFixture f;
        auto w = f.MakeWindow();
        FillSample(*w);
        QTest::keyClicks(w->EditName, "Login");
        w->chkboxAutoRepeat->click();
        const TMacroData macro = w->Model().MacroAt(0, 0);
        w->mnuCopyMacro->trigger();
        QCOMPARE(ClipboardText(), QString("4140013240094040"));
        w->keypadButtons[7]->click();
        w->TabControlLevel->setCurrentIndex(1);
        w->mnuPasteMacro->trigger();
        QVERIFY(w->Model().MacroAt(7, 1) == macro);
        QCOMPARE(w->EditName->text(), QString("Login"));
        QCOMPARE(w->mnuUndo->text(), QString("&Undo paste macro"));

        // A whole key, with the keyboard: Ctrl+C on a key of the keypad, Ctrl+V on another.
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->KeypadButtonRightClick(7, QPoint());
        w->ToggleKeyMenuItem->trigger();
        w->popmenKeyType->close();
        const TKeyDataRec key = w->Model().KeyData(7);
        w->keypadButtons[7]->setFocus();
        QTest::keyClick(w->keypadButtons[7], Qt::Key_C, Qt::ControlModifier);
        QVERIFY(ClipboardText().startsWith("[KEY7]\r\nKeyType=2\r\n"));
        QTest::keyClick(w->keypadButtons[7], Qt::Key_Down);
        QCOMPARE(int(w->Model().Key()), 11);
        QTest::keyClick(w->keypadButtons[11], Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w->Model().KeyData(11) == key);
        QCOMPARE(w->keypadButtons[11]->accessibleName(), QString("Key 12, toggle level"));
        QVERIFY(!w->keypadButtons[11]->icon().isNull());

        // A key's text from outside pastes as a key.
        SetClipboardText("[KEY3]\r\nKeyType=1\r\nLevel_2_Codes=6263\r\nLevel_2_Name=bc\r\n");
        w->mnuPasteKey->trigger();
        QCOMPARE(w->Model().KeyTypeAt(11), ktShift);
        QCOMPARE(Entries(w->Model(), 11, 1), (std::vector<int32_t>{'b', 'c'}));
        QVERIFY(Entries(w->Model(), 11, 0).empty());

        // Pasting a key into the grid, or codes onto the keypad, is refused with a hint.
        w->mnuCopyKey->trigger();
        w->Grid->setFocus();
        w->mnuPaste->trigger();
        SetClipboardText("41");
        w->mnuPasteKey->trigger();
        QCOMPARE(Messages(f.prompter),
                 (QStringList{"The clipboard holds a whole key. Paste it on the keypad (Paste "
                              "onto Key on the key's menu).",
                              "The clipboard holds no whole key. Copy one with Copy Key on the "
                              "keypad's menu."}));
    }

    // A click on a key puts the focus in the grid for typing, yet the clipboard commands act
    // on the key clicked, until the user turns to the grid again. The Edit menu says which.
    void theClipboardActsOnWhatWasLastPointedAt() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClicks(w->Grid, "ab");
        QCOMPARE(w->mnuCopy->text(), QString("&Copy Codes"));

        QTest::mouseClick(w->keypadButtons[4], Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), w->Grid);
        QCOMPARE(w->mnuCut->text(), QString("Cu&t Key 5"));
        QCOMPARE(w->mnuCopy->text(), QString("&Copy Key 5"));
        QCOMPARE(w->mnuPaste->text(), QString("&Paste onto Key 5"));
        // The whole-key commands name the key too, whatever the clipboard acts on.
        QCOMPARE(w->mnuCutKey->text(), QString("Cut &Key 5"));
        QCOMPARE(w->mnuCopyKey->text(), QString("Copy K&ey 5"));
        QCOMPARE(w->mnuPasteKey->text(), QString("Paste onto Ke&y 5"));
        w->keypadButtons[0]->click();
        QCOMPARE(w->mnuCopy->text(), QString("&Copy Key 1"));
        QTest::keyClick(w->Grid, Qt::Key_C, Qt::ControlModifier);  // Ctrl alone changes nothing
        QVERIFY2(ClipboardText().startsWith("[KEY0]\r\n"), qPrintable(ClipboardText()));

        // A click into the grid: its selection again.
        const QRect cell = w->Grid->visualItemRect(w->Grid->item(0, 1));
        QTest::mouseClick(w->Grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(w->mnuCopy->text(), QString("&Copy Codes"));
        QCOMPARE(w->mnuCutKey->text(), QString("Cut &Key 1"));
        QTest::keyClick(w->Grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(ClipboardText(), QString("62"));

        // Typing after a click on a key works on the codes too.
        w->keypadButtons[0]->click();
        QTest::keyClicks(w->Grid, "c");
        QCOMPARE(w->mnuPaste->text(), QString("&Paste Codes"));
    }

    void copyLevelAndSwapKeys() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->keypadButtons[2]->click();
        QTest::keyClicks(w->Grid, "abc");
        w->mnuCopyLevel->trigger();
        QCOMPARE(Entries(w->Model(), 2, 1), (std::vector<int32_t>{'a', 'b', 'c'}));

        QTimer::singleShot(0, [&] {
            auto* dialog = w->findChild<SwapKeyDialog*>();
            QVERIFY(dialog != nullptr);
            dialog->cboxKey->setCurrentIndex(dialog->cboxKey->findText("Key 20"));
            dialog->accept();
        });
        w->mnuSwapKey->trigger();
        QCOMPARE(Entries(w->Model(), 19, 0), (std::vector<int32_t>{'a', 'b', 'c'}));
        QVERIFY(Entries(w->Model(), 2, 0).empty());
        QCOMPARE(int(w->Model().Key()), 2);
        QCOMPARE(w->Grid->CellText(0), QString(" "));
        w->mnuUndo->trigger();
        QCOMPARE(Entries(w->Model(), 2, 0), (std::vector<int32_t>{'a', 'b', 'c'}));
    }
};

BRONTEL_QT_TEST(ClipboardTest);

}  // namespace editor::test

#include "clipboard_test.moc"
