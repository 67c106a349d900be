// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <string>

#include "loader/app/com_port_identity.h"
#include "loader/link/port_inventory.h"
#include "loader/link/port_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace companions {

// The port setter: COM1 to COM16 with their device paths and state, the line settings, the
// loader's device search, and OK that writes the choice to Kavlo.ini.
class ChanfixWindow : public QDialog {
    Q_OBJECT
public:
    explicit ChanfixWindow(std::string iniPath, QWidget* parent = nullptr);

    QTableWidget* Ports() const { return ports_; }
    QLabel* Status() const { return status_; }
    // Probes the ports again and shows what each is.
    void Refresh();
    // Where the serial devices are looked up (tests use a prepared tree); refreshes.
    void SetInventory(loader::PortInventory inventory);
    // Points the selected COM number at its device's /dev/serial/by-id name in Kavlo.ini.
    void UseStableName();
    QPushButton* StableNameButton() const { return stableName_; }
    // Runs the search on a thread of its own; the window shows its progress.
    void Search();
    bool Searching() const { return searching_; }
    // Writes the choice; false (after a message) when the file cannot be written.
    bool Save();
    void SelectPort(int comPort);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void ShowSettings();
    // The size that shows every column whole, within the screen.
    QSize IdealSize() const;
    // Port and state as wide as their texts, the identity next, the path what is left.
    void FitColumns();
    void SearchDone(int outcome, int comPort, uint8_t letter, const loader::PortSettings& found,
                    const std::string& message);
    void SetBusy(bool busy);
    loader::PortSettings FormSettings() const;
    const loader::ComPortIdentity* SelectedIdentity() const;
    void UpdateStableNameButton();

    std::string iniPath_;
    loader::PortSettings settings_;
    int foundPort_ = 0;        // where the last search heard the device
    uint8_t foundLetter_ = 0;  // and its connection letter
    bool searching_ = false;
    bool sized_ = false;
    loader::PortInventory inventory_;
    std::vector<loader::ComPortIdentity> identities_;
    QTableWidget* ports_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* parity_ = nullptr;
    QComboBox* dataBits_ = nullptr;
    QComboBox* stopBits_ = nullptr;
    QCheckBox* hid_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* stableName_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace companions
