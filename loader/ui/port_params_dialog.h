// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "loader/app/com_port_identity.h"
#include "loader/app/port_dialog_model.h"
#include "loader/link/port_inventory.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace common {
class Prompter;
}

namespace loader {

class ElidedLabel;
class LoaderCommands;

// The port settings dialog: the process-wide settings in five pick-only lists and the
// download delay (0 to 1000 ms), the Brontel-K choice, and the device search. OK and a
// successful search save Kavlo.ini; OK writes the delay only when it differs from the file's.
class TfrmPortParams : public QDialog {
    Q_OBJECT

public:
    TfrmPortParams(LoaderCommands& commands, common::Prompter& prompter, QWidget* parent = nullptr);

    // Where the serial devices are looked up (tests use a prepared tree).
    void SetInventory(PortInventory inventory) { inventory_ = std::move(inventory); }

    // Handlers, public so the window's tests can drive them like clicks.
    void FormShow();
    void btnDefaultsClick();
    void cboxUseBrontelKClick();
    void btnOKClick();
    void btnSearchClick();
    // Points the selected COM number at its device's /dev/serial/by-id name in Kavlo.ini.
    void btnStableNameClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* AddList(QGroupBox* box, int row, const char* labelName, const char* text,
                       const char* name);
    void ShowSelection(const PortDialogSelection& selection);
    PortDialogSelection CurrentSelection() const;
    void SetListsEnabled(bool enabled, bool labelsToo);
    void ShowPortPath();
    // Looks up what each COM number leads to and shows it in the port list.
    void RefreshIdentities();
    const ComPortIdentity* SelectedIdentity() const;
    bool SaveSettings();
    void CentreOnParent();

    LoaderCommands& commands_;
    common::Prompter& prompter_;
    int extraComPort_ = 0;
    int shownDelay_ = 0;  // the delay as the file gave it when the dialog was shown
    PortInventory inventory_;
    std::vector<ComPortIdentity> identities_;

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
    QSpinBox* spinDownloadDelay = nullptr;
    QList<QLabel*> listLabels_;
    ElidedLabel* lblPortPath = nullptr;
    ElidedLabel* lblPortIdentity = nullptr;
    QPushButton* btnStableName = nullptr;
    QPushButton* btnDefaults = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

}  // namespace loader
