#pragma once

#include <QDialog>

#include "loader/app/port_dialog_model.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace common {
class Prompter;
}

namespace loader {

class ElidedLabel;
class LoaderCommands;

// The port settings dialog: the process-wide settings in five pick-only lists, the
// Brontel-K choice, and the device search. OK and a successful search save Kavlo.ini.
class TfrmPortParams : public QDialog {
    Q_OBJECT

public:
    TfrmPortParams(LoaderCommands& commands, common::Prompter& prompter, QWidget* parent = nullptr);

    // Handlers, public so the window's tests can drive them like clicks.
    void FormShow();
    void btnDefaultsClick();
    void cboxUseBrontelKClick();
    void btnOKClick();
    void btnSearchClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* AddList(QGroupBox* box, int row, const char* labelName, const char* text,
                       const char* name);
    void ShowSelection(const PortDialogSelection& selection);
    PortDialogSelection CurrentSelection() const;
    void SetListsEnabled(bool enabled, bool labelsToo);
    void ShowPortPath();
    bool SaveSettings();
    void CentreOnParent();

    LoaderCommands& commands_;
    common::Prompter& prompter_;
    int extraComPort_ = 0;

    QGroupBox* GroupBox1 = nullptr;
    QPushButton* btnSearch = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QCheckBox* cboxUseBrontelK = nullptr;
    QGroupBox* gboxPortParams = nullptr;
    QComboBox* cboxPort = nullptr;
    QComboBox* cboxBaud = nullptr;
    QComboBox* cboxParity = nullptr;
    QComboBox* cboxDataBits = nullptr;
    QComboBox* cboxStopBits = nullptr;
    QList<QLabel*> listLabels_;
    ElidedLabel* lblPortPath = nullptr;
    QPushButton* btnDefaults = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

}  // namespace loader
