// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <functional>

#include "editor/model/keypad_model.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace editor {

// "Keypad Properties": edits the model's global properties. Filled from the model each time
// it is shown; writes the model only through Apply or OK.
class TfrmParameters : public QDialog {
    Q_OBJECT
public:
    // onApplied runs after every Apply (the main window marks the definition changed).
    TfrmParameters(TKeypadClass& model, std::function<void()> onApplied, QWidget* parent = nullptr);

    // Fills the controls from the model and shows the dialog modally.
    int Execute();
    // What showing does before the dialog appears: controls from the model, Apply and OK off.
    void LoadFromModel();
    // Writes the controls into the model.
    void Apply();

    QSpinBox* spinCharacterPacing = nullptr;
    QSpinBox* spinRollover = nullptr;
    QSpinBox* spinDownloadDelay = nullptr;
    QComboBox* cboxBaudRate = nullptr;
    QComboBox* cboxWordFormat = nullptr;
    QRadioButton* rbLedOff = nullptr;
    QRadioButton* rbLedLevel = nullptr;
    QRadioButton* rbLedHostCtrl = nullptr;
    QRadioButton* rbLedPower = nullptr;
    QRadioButton* rbHostDefaultCDC = nullptr;
    QRadioButton* rbHostBrontelPro = nullptr;
    QRadioButton* rbHostHID = nullptr;
    QLabel* lblCdcSerialNo = nullptr;
    QSpinBox* spinCdcSerialNo = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QWidget* BuildPacingAndRollover();
    QWidget* BuildRs232();
    QWidget* BuildLedMode();
    QWidget* BuildHostMode();
    void Changed();
    void SetSerialEnabled(bool enabled);

    TKeypadClass& model_;
    std::function<void()> onApplied_;
};

// Word format codes and the items of the word format list ("8,N,1", "7,N,1", "7,E,1",
// "7,O,1").
int WordFormatItem(uint8_t wordFormat);
uint8_t WordFormatCode(int item);

}  // namespace editor
