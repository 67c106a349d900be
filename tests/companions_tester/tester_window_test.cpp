// SPDX-License-Identifier: GPL-3.0-or-later
// The tester windows without a keypad: where the keystrokes go, and that every text reads in a
// light and a dark desktop palette.
#include <QApplication>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <QTableWidget>
#include <filesystem>

#include "companions/tester/event_table.h"
#include "companions/tester/tester_window.h"
#include "companions/tester/verify_panel.h"
#include "editor/files/definition_file.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/qt/qt_test.h"
#include "tests/support/qt/text_contrast.h"
#include "ui_common/light_palette.h"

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

    // A long definition path wraps instead of widening the window, which fits 1024 x 768;
    // a FAIL's reason stays in view beside the expected bytes of a long macro.
    void longTextsStayInTheWindow() {
        testsupport::TempFolder dir;
        std::string folder = dir.File("");
        for (int i = 0; i < 6; ++i) {
            folder += "a-folder-with-a-rather-long-name-" + std::to_string(i) + "/";
        }
        std::filesystem::create_directories(folder);
        const QString path = QString::fromStdString(folder + "junk.ckd");
        editor::TKeypadClass model;
        model.SetKey(2);
        int32_t position = 0;
        for (int i = 0; i < 90; ++i) {
            QVERIFY(model.InsertByte(position, 'w'));
        }
        QVERIFY(editor::SaveDefinitionFile(model, path.toStdString()).Ok());

        TesterWindow w({TesterSource::kKeyboard, 0, {}});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Verify()->LoadDefinition(path));  // after showing, as the program does
        QApplication::processEvents();
        QVERIFY2(
            w.frameGeometry().width() <= 1024 && w.frameGeometry().height() <= 768,
            qPrintable(
                QString("%1 x %2").arg(w.frameGeometry().width()).arg(w.frameGeometry().height())));
        QVERIFY(w.minimumSizeHint().width() <= 1024);

        w.Verify()->Receive('x', 0);  // a wrong key, long ago
        QTRY_VERIFY(w.Verify()->Session()->Steps()[0].status == StepStatus::kFailed);
        QTableWidget* table = w.Verify()->Results();
        const int reason = 5;
        QVERIFY2(
            table->columnViewportPosition(reason) + table->fontMetrics().averageCharWidth() * 30 <=
                table->viewport()->width(),
            qPrintable(QString::number(table->columnViewportPosition(reason))));
    }

    // Pass and fail, and the port's state, read at 4.5:1 at least on the grounds the testers
    // are shown on: white table cells, the light greys of window backgrounds, dark themes.
    void theStateColoursReadOnEveryGround() {
        for (const QColor& ground :
             {QColor(Qt::white), QColor(0xF0, 0xF0, 0xF0), QColor(0xEF, 0xEF, 0xEF),
              QColor(0xE0, 0xE0, 0xE0), QColor(0x23, 0x26, 0x29), QColor(0x31, 0x36, 0x3B),
              QColor(0x35, 0x35, 0x35)}) {
            for (bool ok : {true, false}) {
                const double contrast =
                    ui::test::ContrastRatio(ui::StateColour(ok, ground), ground);
                QVERIFY2(contrast >= 4.5, qPrintable(QString("%1 on %2: %3")
                                                         .arg(ok ? "green" : "red")
                                                         .arg(ground.name())
                                                         .arg(contrast)));
            }
        }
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
