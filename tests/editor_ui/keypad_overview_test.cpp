// SPDX-License-Identifier: GPL-3.0-or-later
// The keypad as an overview: each key shows whether it holds a macro on the level shown, and
// its name or first characters, readably in every palette; an empty key looks empty.
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QUndoStack>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/keypad_key.h"
#include "editor/ui/macro_grid.h"
#include "editor_ui_fixture.h"
#include "tests/support/qt/text_contrast.h"

namespace editor::test {

class KeypadOverviewTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyKeyShowsWhatItHolds() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->keypadButtons[0]->click();
        QTest::keyClicks(w->Grid, "abc");
        w->keypadButtons[2]->click();
        QTest::keyClicks(w->Grid, "x");
        QTest::keyClicks(w->EditName, "Login");  // a name edit leaves the grid alone
        w->keypadButtons[4]->click();
        w->picker->btnDelay->click();
        w->keypadButtons[5]->click();
        w->TabControlLevel->setCurrentIndex(1);
        QTest::keyClicks(w->Grid, "z");
        w->TabControlLevel->setCurrentIndex(0);
        w->keypadButtons[1]->click();

        auto faces = [&w] {
            QStringList out;
            for (int key : {0, 1, 2, 4, 5}) {
                const KeypadKey* k = w->KeypadButton(key);
                out << (k->HoldsMacro() ? k->Summary() : QString("-"));
            }
            return out;
        };
        QCOMPARE(faces(), (QStringList{"abc", "-", "Login", "Dly 200", "-"}));
        w->TabControlLevel->setCurrentIndex(1);
        QCOMPARE(faces(), (QStringList{"-", "-", "-", "-", "z"}));
        w->TabControlLevel->setCurrentIndex(0);
        w->UndoStack()->undo();  // the "z" on level 2 of key 6
        w->UndoStack()->undo();  // the delay of key 5
        QCOMPARE(faces(), (QStringList{"abc", "-", "Login", "-", "-"}));
        QVERIFY(w->KeypadButton(2)->accessibleDescription().contains("Login"));
        QCOMPARE(w->KeypadButton(1)->accessibleDescription(), QString("empty"));
    }

    // The face tells a key with a macro from an empty one by its colour, its text reads at
    // 4.5:1 at least, selected or not, under a light and a dark desktop; the "differs" mark
    // shows in the corner.
    void theFacesReadInEveryPalette() {
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? ui::test::DarkDesktopPalette()
                                          : QApplication::style()->standardPalette());
            EditorFixture f;
            auto w = f.MakeWindow();
            w->keypadButtons[3]->click();
            QTest::keyClicks(w->Grid, "Hello");
            w->keypadButtons[7]->click();
            QTest::keyClicks(w->Grid, "ok");
            w->KeypadButton(9)->SetDiffers(true);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));

            const QImage filled = w->KeypadButton(3)->grab().toImage();
            const QImage empty = w->KeypadButton(4)->grab().toImage();
            QCOMPARE(filled.pixelColor(5, 5), KeypadKey::kMacroFace);
            QCOMPARE(empty.pixelColor(5, 5), KeypadKey::kFace);
            for (int key : {3, 7}) {  // key 8 is the selected one
                KeypadKey* k = w->KeypadButton(key);
                const double contrast =
                    ui::test::TextContrast(k->grab().toImage(), k->SummaryRect());
                QVERIFY2(contrast >= 4.5,
                         qPrintable(QString("key %1: %2").arg(key + 1).arg(contrast)));
            }
            const QImage marked = w->KeypadButton(9)->grab().toImage();
            QCOMPARE(marked.pixelColor(marked.width() - 3, 3), KeypadKey::kDiffersMark);
            QVERIFY2(ui::test::UnreadableTexts(w.get()).isEmpty(),
                     qPrintable(ui::test::UnreadableTexts(w.get()).join('\n')));
        }
    }
};

BRONTEL_QT_TEST(KeypadOverviewTest);

}  // namespace editor::test

#include "keypad_overview_test.moc"
