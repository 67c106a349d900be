// SPDX-License-Identifier: GPL-3.0-or-later
// The Keypad Properties dialog: what it shows, what Apply writes, and Cancel.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "editor/ui/parameters_dialog.h"
#include "editor_ui_fixture.h"

namespace editor::test {

class ParametersDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheModelsValues() {
        TKeypadClass model;
        // A stored OpMode of 112 shows as the default CDC host mode, with the serial-number
        // spinner enabled.
        model.SetOpMode(112);
        model.SetDownloadDelay(500);
        model.SetWordFormat(6);
        model.SetLEDBehavior(7);
        model.SetBaudRate(4);
        model.SetCharacterPacing(5);
        model.SetKeyRollOver(3);
        model.SetCdcSerialNo(1234);
        TfrmParameters d(model, {});
        d.LoadFromModel();
        QVERIFY(d.rbHostDefaultCDC->isChecked());
        QVERIFY(d.spinCdcSerialNo->isEnabled());
        // The stored download delay of 500 shows as 200, and applyWritesEveryProperty sees 200
        // written back.
        QCOMPARE(d.spinDownloadDelay->value(), 200);
        QCOMPARE(d.cboxWordFormat->currentText(), QString("7,O,1"));
        QVERIFY(d.rbLedOff->isChecked());
        QCOMPARE(d.cboxBaudRate->currentText(), QString("19.2k"));
        QCOMPARE(d.spinCharacterPacing->value(), 5);
        QCOMPARE(d.spinRollover->value(), 3);
        QCOMPARE(d.spinCdcSerialNo->value(), 1234);
        // Nothing has changed since LoadFromModel, so Apply and OK start disabled.
        QVERIFY(!d.btnApply->isEnabled());
        QVERIFY(!d.btnOK->isEnabled());
        // Pick-only lists: typed text cannot leave them without an item.
        QVERIFY(!d.cboxBaudRate->isEditable());
        QVERIFY(!d.cboxWordFormat->isEditable());

        // Several codes share one item: 8 and 9 both show 8,N,1, and 0 and 4 both show 7,N,1.
        const struct {
            uint8_t code;
            const char* item;
        } formats[] = {{8, "8,N,1"}, {0, "7,N,1"}, {2, "7,E,1"},
                       {6, "7,O,1"}, {9, "8,N,1"}, {4, "7,N,1"}};
        for (const auto& w : formats) {
            model.SetWordFormat(w.code);
            d.LoadFromModel();
            QCOMPARE(d.cboxWordFormat->currentText(), QString(w.item));
        }
        const struct {
            uint8_t mode;
            // Pointer to the radio-button member expected to be checked for each mode.
            QRadioButton* TfrmParameters::*button;
        } modes[] = {{0, &TfrmParameters::rbHostDefaultCDC},
                     {32, &TfrmParameters::rbHostBrontelPro},
                     {48, &TfrmParameters::rbHostHID},
                     {16, &TfrmParameters::rbHostDefaultCDC}};
        for (const auto& m : modes) {
            model.SetOpMode(m.mode);
            d.LoadFromModel();
            QVERIFY((d.*m.button)->isChecked());
            // The serial-number spinner is enabled only while the default CDC button is checked,
            // for modes 0 and 16 alike.
            QCOMPARE(d.spinCdcSerialNo->isEnabled(), m.button == &TfrmParameters::rbHostDefaultCDC);
        }
    }

    void applyWritesEveryProperty() {
        TKeypadClass model;
        model.SetOpMode(112);
        model.SetDownloadDelay(500);
        model.SetWordFormat(6);
        model.SetBaudRate(12);  // no item stands for it
        int applied = 0;
        // Counts each time the dialog calls back on Apply.
        TfrmParameters d(model, [&] { ++applied; });
        d.LoadFromModel();
        // Item index 2 is written as word format 2; any change enables both Apply and OK.
        d.cboxWordFormat->setCurrentIndex(2);
        QVERIFY(d.btnApply->isEnabled());
        QVERIFY(d.btnOK->isEnabled());
        d.spinCdcSerialNo->setValue(77);
        // HID disables the serial-number spinner and its label, yet the 77 set before is still
        // written.
        QTest::mouseClick(d.rbHostHID, Qt::LeftButton);
        QVERIFY(!d.spinCdcSerialNo->isEnabled());
        QVERIFY(!d.lblCdcSerialNo->isEnabled());
        QTest::mouseClick(d.rbLedHostCtrl, Qt::LeftButton);
        d.spinRollover->setValue(6);
        d.spinCharacterPacing->setValue(10);
        d.btnApply->click();
        QCOMPARE(applied, 1);
        QCOMPARE(int(model.WordFormat()), 2);
        QCOMPARE(int(model.OpMode()), 48);
        QCOMPARE(model.CdcSerialNo(), 77);
        QCOMPARE(model.DownloadDelay(), 200);
        // The baud rate was not touched, so the 12 that no item stands for is written back
        // unchanged.
        QCOMPARE(int(model.BaudRate()), 12);
        QCOMPARE(model.LEDBehavior(), ledHostCtrl);
        QCOMPARE(int(model.KeyRollOver()), 6);
        QCOMPARE(int(model.CharacterPacing()), 10);
        // After Apply the dialog counts as unchanged again: Apply is disabled, OK stays enabled.
        QVERIFY(!d.btnApply->isEnabled());
        QVERIFY(d.btnOK->isEnabled());

        // A stored 112 is the default mode, and the next Apply stores it as 0.
        model.SetOpMode(112);
        d.LoadFromModel();
        d.cboxBaudRate->setCurrentIndex(8);
        // OK applies too, bringing the callback count to 2, and then accepts the dialog.
        d.btnOK->click();
        QCOMPARE(applied, 2);
        QCOMPARE(int(model.OpMode()), 0);
        QCOMPARE(int(model.BaudRate()), 8);
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    void fromTheMainWindowCancelChangesNothingAndApplyMarksChanged() {
        EditorFixture f;
        auto w = f.MakeWindow();
        f.WriteFile(f.DataFolder() + "Kavlo.ini", "[Com Port Configuration]\r\nComPort=2\r\n");
        // The call below blocks while the dialog is open, so the clicks are queued to run once its
        // event loop starts.
        QTimer::singleShot(0, [&] {
            w->frmParameters->spinRollover->setValue(5);
            w->frmParameters->btnCancel->click();
        });
        w->ToolBtnParametersClick();
        // Cancel discards the 5: the rollover stays 2 and no change is pending.
        QCOMPARE(int(w->Model().KeyRollOver()), 2);
        QVERIFY(!w->IsChangesPending());
        // The port panel reports COM2 from the ComPort=2 written to Kavlo.ini above.
        QCOMPARE(w->panelPort->text(), QString("Port: COM2"));

        // Values changed and changed back leave the definition as it was.
        QTimer::singleShot(0, [&] {
            w->frmParameters->spinRollover->setValue(5);
            w->frmParameters->spinRollover->setValue(2);
            w->frmParameters->btnApply->click();
            w->frmParameters->btnCancel->click();
        });
        w->ToolBtnParametersClick();
        QVERIFY(!w->IsChangesPending());

        // Each Apply is one step of the history.
        QTimer::singleShot(0, [&] {
            w->frmParameters->spinRollover->setValue(5);
            w->frmParameters->btnApply->click();
            w->frmParameters->spinCharacterPacing->setValue(40);
            w->frmParameters->btnOK->click();
        });
        w->ToolBtnParametersClick();
        QVERIFY(w->IsChangesPending());
        QCOMPARE(w->windowTitle(), QString("Padwright317 - untitled.ckd*"));
        QCOMPARE(w->mnuUndo->text(), QString("&Undo change properties"));
        // Two Applies made two undo steps: the first undo restores pacing 2 but keeps rollover 5,
        // the second restores rollover 2 and clears the pending flag.
        w->mnuUndo->trigger();
        QCOMPARE(int(w->Model().CharacterPacing()), 2);
        QCOMPARE(int(w->Model().KeyRollOver()), 5);
        w->mnuUndo->trigger();
        QCOMPARE(int(w->Model().KeyRollOver()), 2);
        QVERIFY(!w->IsChangesPending());
    }
};

BRONTEL_QT_TEST(ParametersDialogTest);

}  // namespace editor::test

#include "parameters_dialog_test.moc"
