// SPDX-License-Identifier: GPL-3.0-or-later
// The editor, offscreen, under a light and a dark desktop palette: every label, button
// caption, field and grid cell reads at a contrast of at least 4.5:1.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "editor/model/macro_entry.h"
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
