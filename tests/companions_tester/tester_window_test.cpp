// SPDX-License-Identifier: GPL-3.0-or-later
// The tester windows without a keypad: where the keystrokes go, and that every text reads in a
// light and a dark desktop palette.
#include <QApplication>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include "companions/tester/event_table.h"
#include "companions/tester/tester_window.h"
#include "companions/tester/verify_panel.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/qt/qt_test.h"
#include "tests/support/qt/text_contrast.h"

namespace companions::test {

class TesterWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    // Started without a definition, the keypad's keys are listed from the first one, and no
    // field of the window takes them (the pause tolerance stays as it was).
    void theKeystrokesGoToTheCaptureArea() {
        TesterWindow w({TesterSource::kKeyboard, 0, {}});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), &w);
        auto* tolerance = w.Verify()->findChild<QSpinBox*>();
        QVERIFY(tolerance != nullptr);
        const int before = tolerance->value();
        for (QWidget* child : w.findChildren<QWidget*>()) {
            QVERIFY2(child->focusPolicy() == Qt::NoFocus || child->focusProxy() != nullptr ||
                         !child->isVisible(),
                     qPrintable(QString(child->metaObject()->className()) + " " +
                                child->objectName() + " can take the focus"));
        }
        QTest::keyClicks(QApplication::focusWidget(), "9ab ");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(w.Events()->rowCount(), 5);
        QCOMPARE(tolerance->value(), before);
        QCOMPARE(QApplication::focusWidget(), &w);
    }

    void everyTextIsReadable() {
        testsupport::TempFolder dir;
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? ui::test::DarkDesktopPalette()
                                          : QApplication::style()->standardPalette());
            // The serial tester with no port set shows its status line in red; the keyboard
            // tester its hint in green.
            TesterWindow serial({TesterSource::kSerial, 0, dir.File("Kavlo.ini")});
            TesterWindow keyboard({TesterSource::kKeyboard, 0, {}});
            for (TesterWindow* w : {&serial, &keyboard}) {
                const QStringList unreadable = ui::test::UnreadableTextsShown(w);
                QVERIFY2(unreadable.isEmpty(),
                         qPrintable((dark ? "dark: " : "light: ") + unreadable.join('\n')));
                w->close();
            }
        }
    }
};

}  // namespace companions::test

BRONTEL_QT_TEST(companions::test::TesterWindowTest);

#include "tester_window_test.moc"
