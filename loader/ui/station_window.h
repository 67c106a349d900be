// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "common/clock.h"
#include "loader/app/loader_commands.h"
#include "loader/app/repeat_download.h"
#include "wire/serial_port.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace loader {

// The production station: one file flashed into keypad after keypad as they are plugged in,
// through the same engine, log lines and history as kavlo-cli download --repeat. Made to be
// read from across a bench (large type, a big PASS or FAIL) and worked with the keyboard
// alone: Enter starts, Esc stops after the keypad being flashed.
class TfrmStation : public QWidget {
    Q_OBJECT

public:
    // commands: the loader window's, so the log lines go where every download's go. clock:
    // the time the run waits on; the window stays responsive during each wait.
    TfrmStation(LoaderCommands& commands, SerialPort& port, common::Clock& clock,
                QWidget* parent = nullptr);

    // Reads the device file the station flashes; false (with the reason shown) when it
    // cannot be read.
    bool OpenFile(const std::string& path);
    // Stops the run after this many keypads (0: until stopped); for a batch of known size.
    void SetCount(int count) { count_ = count; }
    bool Running() const { return running_; }

public slots:
    void btnStartClick();
    void btnStopClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Say(const std::string& text);
    void ShowUnit(const UnitRecord& unit);
    void ShowVerdict(bool pass, const QString& reason);
    void ShowCounts();
    void SetRunning(bool running);
    // The serial numbers' state file: beside the history, in the data folder.
    std::string SerialStatePath() const;

    LoaderCommands& commands_;
    SerialPort& port_;
    common::Clock& clock_;
    bool running_ = false;
    bool stop_ = false;
    int count_ = 0;
    int passed_ = 0;
    int failed_ = 0;

    QLabel* lblFile = nullptr;
    QLabel* lblImage = nullptr;
    QLineEdit* edPort = nullptr;
    QCheckBox* cboxSerial = nullptr;
    QSpinBox* spinSerial = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QLabel* lblVerdict = nullptr;
    QLabel* lblReason = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblCounts = nullptr;
    QLabel* lblSerial = nullptr;
    QListWidget* lstUnits = nullptr;
};

}  // namespace loader
