// SPDX-License-Identifier: GPL-3.0-or-later
// The editor, offscreen, under a light and a dark desktop palette: every label, button
// caption, field and grid cell reads at a contrast of at least 4.5:1; and the colours the
// window paints its keypad, green keys and grid with.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/macro_grid.h"
#include "editor_ui_fixture.h"
#include "tests/support/qt/text_contrast.h"

namespace editor::test {

namespace {

// The editor with a macro of every kind of entry, a key type image, a selected range and the
// port not set.
std::unique_ptr<TfrmMain> FilledWindow(EditorFixture& f) {
    auto w = f.MakeWindow();
    w->keypadButtons[4]->click();
    for (int32_t entry : {int32_t{'A'}, int32_t{0}, MakeDelay(125), MakeBeep(255), kLedFlash,
                          int32_t{0x85}, int32_t{0xE9}, int32_t{13}}) {
        w->AddByte(entry);
    }
    w->KeypadButtonRightClick(6, QPoint());
    w->ToggleKeyMenuItem->trigger();
    w->popmenKeyType->close();
    w->keypadButtons[4]->click();
    w->EditName->setText("Login");
    w->Grid->SetCursorIndex(2);
    w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 3), true);
    return w;
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyTextIsReadable() {
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? ui::test::DarkDesktopPalette()
                                          : QApplication::style()->standardPalette());
            EditorFixture f;
            auto w = FilledWindow(f);
            QStringList unreadable = ui::test::UnreadableTextsShown(w.get());
            w->TabControlLevel->setCurrentIndex(1);
            unreadable << ui::test::UnreadableTextsShown(w.get());
            QVERIFY2(unreadable.isEmpty(),
                     qPrintable((dark ? "dark: " : "light: ") + unreadable.join('\n')));
        }
    }

    // The selected key navy, the focused one with an orange rim, the keys the PC keyboard
    // reaches green, the readable grid's lines grey and the classic grid's black.
    void theKeysAndTheGridKeepTheirColours() {
        EditorFixture f;
        auto w = f.MakeWindow();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const QColor face(0xf4, 0xf4, 0xf4), selected(0x1c, 0x3f, 0x8c);
        const QColor rim(0x70, 0x70, 0x70), focusRim(0xe0, 0x70, 0x00);
        const struct {
            int key;
            bool focus;
            QColor face;
            QColor rim;
        } keys[] = {{0, false, selected, rim},
                    {1, false, face, rim},
                    {0, true, selected, focusRim},
                    {1, true, face, focusRim}};
        for (const auto& k : keys) {
            QToolButton* key = w->keypadButtons[k.key];
            (k.focus ? static_cast<QWidget*>(key) : w->Grid)->setFocus();
            const QImage image = key->grab().toImage();
            const int middle = image.height() / 2;
            QCOMPARE(image.pixelColor(5, 5), k.face);
            QCOMPARE(image.pixelColor(0, middle), k.rim);
            QCOMPARE(image.pixelColor(1, middle), k.focus ? k.rim : k.face);
        }

        auto centre = [](QWidget* key) {
            const QImage image = key->grab().toImage();
            return image.pixelColor(image.width() / 4, image.height() / 2);
        };
        const QColor typed = centre(w->picker->KeyButton(30));  // A
        QVERIFY2(typed.hslHue() > 90 && typed.hslHue() < 150 && typed.hslSaturation() > 100,
                 qPrintable(typed.name()));
        QCOMPARE(centre(w->picker->KeyButton(14)).hslSaturation(), 0);  // BS, grey

        // A line between the first two columns, and black cells beside it.
        auto gridAt = [&w](int x, int y) {
            return w->Grid->viewport()->grab().toImage().pixelColor(x, y);
        };
        const int line = w->Grid->columnWidth(0) - 1;
        const int row = 3 * w->Grid->rowHeight(0) + 5;
        QCOMPARE(gridAt(line, row), QColor(96, 96, 96));
        QCOMPARE(gridAt(line - 5, row), QColor(Qt::black));
        w->SetClassicColours(true);
        QCOMPARE(gridAt(line, row), QColor(Qt::black));
    }

    // The measure itself: the classic navy on the black grid, and pure red, are caught.
    void theClassicColoursAreCaught() {
        EditorFixture f;
        auto w = FilledWindow(f);
        w->SetClassicColours(true);
        const QStringList unreadable = ui::test::UnreadableTextsShown(w.get());
        QVERIFY2(unreadable.filter("cell 0 \"A\": 1.").size() == 1,
                 qPrintable(unreadable.join('\n')));
        QVERIFY2(unreadable.filter("Port: <not set>\": 4.0").size() == 1,
                 qPrintable(unreadable.join('\n')));
    }
};

BRONTEL_QT_TEST(ContrastTest);

}  // namespace editor::test

#include "contrast_test.moc"
