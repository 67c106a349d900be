// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <memory>

#include "common/clock.h"
#include "companions/core/serial_capture.h"
#include "loader/link/serial_port_posix.h"

class QLabel;
class QPushButton;
class QCheckBox;
class QTimer;

namespace ui {
class WrappingLabel;
}

namespace companions {

class EventTable;
class VerifyPanel;

// What the tester listens to.
struct TesterSource {
    enum Kind { kKeyboard, kSerial };
    Kind kind = kKeyboard;
    int comPort = 0;      // serial: COM n (0: none configured)
    std::string iniPath;  // serial: Kavlo.ini with the port's path and line settings
};

// The key tester window: every keystroke (keyboard mode) or byte (serial mode) the keypad
// sends, with the time since the one before, and the verify panel. Keyboard mode takes the
// keystrokes typed into the window; serial mode listens on COM n without ever writing to it.
class TesterWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TesterWindow(TesterSource source, QWidget* parent = nullptr);
    ~TesterWindow() override;

    EventTable* Events() const { return events_; }
    VerifyPanel* Verify() const { return verify_; }
    QString PortStatus() const;
    bool PortOpen() const { return port_.IsOpen(); }
    // Serial mode: opens COM n (the status line says why not) or closes it again.
    bool OpenPort();
    void ClosePort();
    // Takes what the capture thread has read (also run by a timer).
    void TakeSerialBytes();

protected:
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void KeyEvent(QKeyEvent* e, bool press);
    void ShowPortStatus(const QString& text, bool ok);
    void ColourPortStatus();

    TesterSource source_;
    common::SystemClock clock_;
    loader::PosixSerialPort port_;
    std::unique_ptr<SerialCapture> capture_;
    SerialTarget target_;
    EventTable* events_ = nullptr;
    VerifyPanel* verify_ = nullptr;
    ui::WrappingLabel* status_ = nullptr;
    bool statusOk_ = true;
    QPushButton* openClose_ = nullptr;
    QCheckBox* releases_ = nullptr;
    QTimer* serialTimer_ = nullptr;
};

// Runs a tester program: parses its command line ("tapcheck [--definition FILE]",
// "pyx [N] [--definition FILE] [--ini FILE]"), shows the window and runs the event loop.
int RunTester(int argc, char** argv, TesterSource::Kind kind);

}  // namespace companions
