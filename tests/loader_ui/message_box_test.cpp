// SPDX-License-Identifier: GPL-3.0-or-later
// The message boxes of the window programs: which button Enter presses.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "tests/support/qt/qt_test.h"
#include "ui_common/qt_prompter.h"

namespace loader {

namespace {

// Presses Enter in the next message box and tells which button was its default.
void PressEnterInNextBox(QMessageBox::StandardButton* defaultButton) {
    QTimer::singleShot(0, [defaultButton] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        *defaultButton = box->standardButton(box->defaultButton());
        QTest::keyClick(box, Qt::Key_Return);
    });
}

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Enter must not send a broken image: the question about it stands on Cancel; an ordinary
    // question stays on OK.
    void enterCancelsAQuestionAboutSendingSomethingBroken() {
        ui::QtPrompter prompter;
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        PressEnterInNextBox(&shownDefault);
        QCOMPARE(prompter.QuestionCancelDefault("Download", "Download it anyway?",
                                                common::MessageIcon::kWarning),
                 common::Answer::kCancel);
        QCOMPARE(shownDefault, QMessageBox::Cancel);

        PressEnterInNextBox(&shownDefault);
        QCOMPARE(prompter.Question("Confirm", "Erase?", common::MessageIcon::kWarning),
                 common::Answer::kOk);
        QCOMPARE(shownDefault, QMessageBox::Ok);
    }
};

BRONTEL_QT_TEST(MessageBoxTest);

}  // namespace loader

#include "message_box_test.moc"
