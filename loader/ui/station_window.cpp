// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/station_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/file_read.h"
#include "common/sha256.h"
#include "loader/app/download_history.h"
#include "loader/app/port_unit_station.h"
#include "loader/app/serial_number_allocator.h"
#include "loader/files/held_image.h"

namespace loader {

namespace {

// The run's waits keep the window alive: input (Esc, a click on Stop) is handled between
// the short sleeps of the engine.
class ResponsiveClock : public common::Clock {
public:
    // Wraps another clock for the length of one run; only Sleep adds anything, and the time
    // readings pass straight through.
    explicit ResponsiveClock(common::Clock& inner) : inner_(inner) {}
    void Sleep(int ms) override {
        // Events are handled on both sides of the wait, so an Esc or a click that arrived during
        // the sleep is acted on as soon as the sleep ends.
        QCoreApplication::processEvents();
        inner_.Sleep(ms);
        QCoreApplication::processEvents();
    }
    int64_t NowMs() const override { return inner_.NowMs(); }
    int64_t NowNs() const override { return inner_.NowNs(); }

private:
    common::Clock& inner_;
};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Sets size and weight together, so a call without bold clears any bold the widget's font had.
void SetPointSize(QWidget* widget, int points, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

}  // namespace

TfrmStation::TfrmStation(LoaderCommands& commands, SerialPort& port, common::Clock& clock,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), commands_(commands), port_(port), clock_(clock) {
    setObjectName("frmStation");
    setWindowTitle("Kavlo: Production station");
    // Readable from two metres: everything large, the verdict very large.
    SetPointSize(this, 18);

    lblFile = new QLabel("No file", this);
    lblFile->setObjectName("lblFile");
    lblImage = new QLabel(this);
    lblImage->setObjectName("lblImage");
    SetPointSize(lblImage, 13);
    lblImage->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* portLabel = new QLabel("&Port:", this);
    edPort = new QLineEdit(this);
    edPort->setObjectName("edPort");
    edPort->setPlaceholderText("as in Kavlo.ini; or COM3, /dev/ttyACM0, usb:VID:PID, auto");
    portLabel->setBuddy(edPort);
    cboxSerial = new QCheckBox("Serial &numbers from", this);
    cboxSerial->setObjectName("cboxSerial");
    spinSerial = new QSpinBox(this);
    spinSerial->setObjectName("spinSerial");
    // The first serial number lies between 0 and the allocator's last one; the checkbox enables
    // the spin box only while it is ticked.
    spinSerial->setRange(0, SerialNumberAllocator::kLast);
    spinSerial->setValue(1000);
    spinSerial->setEnabled(false);
    connect(cboxSerial, &QCheckBox::toggled, spinSerial, &QSpinBox::setEnabled);

    btnStart = new QPushButton("&Start", this);
    btnStart->setObjectName("btnStart");
    btnStop = new QPushButton("Stop after this keypad (Esc)", this);
    btnStop->setObjectName("btnStop");
    btnStop->setEnabled(false);
    // Enter starts wherever the focus is (a plain window has no default button).
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* start = new QShortcut(QKeySequence(key), this);
        connect(start, &QShortcut::activated, this, &TfrmStation::btnStartClick);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TfrmStation::btnStopClick);
    connect(btnStart, &QPushButton::clicked, this, &TfrmStation::btnStartClick);
    connect(btnStop, &QPushButton::clicked, this, &TfrmStation::btnStopClick);

    lblVerdict = new QLabel("READY", this);
    lblVerdict->setObjectName("lblVerdict");
    lblVerdict->setAlignment(Qt::AlignCenter);
    lblVerdict->setAutoFillBackground(true);
    lblVerdict->setMinimumHeight(160);
    SetPointSize(lblVerdict, 80, true);
    lblReason = new QLabel(this);
    lblReason->setObjectName("lblReason");
    lblReason->setWordWrap(true);
    lblReason->setAlignment(Qt::AlignCenter);
    SetPointSize(lblReason, 20);
    lblStatus = new QLabel("Press Enter to start.", this);
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    lblCounts = new QLabel(this);
    lblCounts->setObjectName("lblCounts");
    SetPointSize(lblCounts, 26, true);
    lblSerial = new QLabel(this);
    lblSerial->setObjectName("lblSerial");
    SetPointSize(lblSerial, 26, true);
    lstUnits = new QListWidget(this);
    lstUnits->setObjectName("lstUnits");
    // Without focus, the list cannot take it from the Start and Stop buttons that SetRunning moves
    // it to.
    lstUnits->setFocusPolicy(Qt::NoFocus);
    SetPointSize(lstUnits, 14);

    auto* settings = new QGridLayout;
    settings->addWidget(portLabel, 0, 0);
    settings->addWidget(edPort, 0, 1, 1, 2);
    settings->addWidget(cboxSerial, 1, 0);
    settings->addWidget(spinSerial, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnStart);
    buttons->addWidget(btnStop);
    auto* figures = new QHBoxLayout;
    figures->addWidget(lblCounts);
    figures->addStretch();
    figures->addWidget(lblSerial);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addWidget(lblImage);
    layout->addLayout(settings);
    layout->addLayout(buttons);
    layout->addWidget(lblVerdict);
    layout->addWidget(lblReason);
    layout->addLayout(figures);
    layout->addWidget(lblStatus);
    layout->addWidget(lstUnits, 1);
    setTabOrder(edPort, cboxSerial);
    setTabOrder(cboxSerial, spinSerial);
    setTabOrder(spinSerial, btnStart);
    setTabOrder(btnStart, btnStop);
    // Shows "Passed 0   Failed 0" before any run.
    ShowCounts();
    resize(1000, 820);
}

bool TfrmStation::OpenFile(const std::string& path) {
    // commands_.OpenFile asks a callback for the path; this one ignores what it is given and
    // returns path, so the file opened is always path.
    const bool read = commands_.OpenFile([&path](const std::string&) { return path; });
    lblFile->setText("File: " + Text(path));
    // A failed read leaves a FAIL verdict with the loader's reason and Start disabled, which
    // btnStartClick checks before it does anything.
    if (!read) {
        lblImage->clear();
        ShowVerdict(false, Text(commands_.FailureReason()));
        btnStart->setEnabled(false);
        return false;
    }
    // Two digests are shown: one of the file's bytes as stored, and one of the image the loader
    // holds after reading it.
    std::string bytes;
    common::ReadFileInto(path, bytes);
    const std::vector<uint8_t> image = HeldImageBytes(commands_.State().Files);
    lblImage->setText("File SHA-256 " + Text(common::Sha256Hex(bytes)) + "\nImage SHA-256 " +
                      Text(common::Sha256Hex(image.data(), image.size())));
    btnStart->setEnabled(true);
    return true;
}

std::string TfrmStation::SerialStatePath() const {
    return SerialNumberAllocator::StatePathBeside(HistoryPath(commands_.Paths().dataFolder));
}

// Locks the settings during a run and frees them after it; the spin box returns only if the serial
// checkbox is ticked. Focus goes to Stop during a run and to Start after it.
void TfrmStation::SetRunning(bool running) {
    running_ = running;
    btnStart->setEnabled(!running);
    btnStop->setEnabled(running);
    edPort->setEnabled(!running);
    cboxSerial->setEnabled(!running);
    spinSerial->setEnabled(!running && cboxSerial->isChecked());
    if (running) {
        btnStop->setFocus();
    } else {
        btnStart->setFocus();
    }
}

// Sets the big word and its colours; an empty reason clears the line below.
void TfrmStation::ShowVerdict(bool pass, const QString& reason) {
    lblVerdict->setText(pass ? "PASS" : "FAIL");
    QPalette palette = lblVerdict->palette();
    // Dark text on a light green or white on a deep red: both far above the contrast a
    // glance from a distance needs.
    palette.setColor(QPalette::Window, pass ? QColor(0x9B, 0xE5, 0x9B) : QColor(0xB0, 0x10, 0x10));
    palette.setColor(QPalette::WindowText, pass ? QColor(0x00, 0x30, 0x00) : Qt::white);
    lblVerdict->setPalette(palette);
    lblReason->setText(reason);
}

void TfrmStation::ShowCounts() {
    lblCounts->setText(QString("Passed %1   Failed %2").arg(passed_).arg(failed_));
}

// Events are handled after each message, so the status label repaints even though the run keeps
// control until it ends.
void TfrmStation::Say(const std::string& text) {
    lblStatus->setText(Text(text));
    QCoreApplication::processEvents();
}

void TfrmStation::ShowUnit(const UnitRecord& unit) {
    // The conditional yields the counter itself, so exactly one of passed_ and failed_ goes up for
    // each keypad.
    ++(unit.Passed() ? passed_ : failed_);
    ShowCounts();
    const std::string verdict = VerdictText(unit);
    // A pass shows no reason; a failure shows the verdict text from its seventh character on.
    ShowVerdict(unit.Passed(), unit.Passed() ? QString() : Text(verdict.substr(6)));
    if (unit.serial) {
        lblSerial->setText("Serial " + QString::number(*unit.serial));
    } else if (!lblSerial->text().isEmpty()) {
        lblSerial->setText("No serial given");  // the keypad got no byte: its number waits
    }
    // For example "Keypad 3 on COM4: " followed by the verdict, and " (serial 1002)" when a number
    // was given.
    std::string line = "Keypad " + std::to_string(unit.unit) + " on " + unit.port + ": " + verdict;
    if (unit.serial) {
        line += " (serial " + std::to_string(*unit.serial) + ")";
    }
    lstUnits->addItem(Text(line));
    lstUnits->scrollToBottom();
}

void TfrmStation::btnStartClick() {
    // Run handles events during its waits, so Enter can arrive again mid-run; running_ prevents a
    // nested run, and the disabled button prevents a run without a readable file.
    if (running_ || !btnStart->isEnabled()) {
        return;
    }
    // The settings are read again on each start, so changes made in Kavlo.ini since the last run
    // take effect.
    commands_.LoadPortSettings();
    // With the Brontel-K choice set, the saved settings name a USB HID keypad, so the field must
    // give a serial port.
    if (commands_.State().Settings.bBrontelK && edPort->text().trimmed().isEmpty()) {
        ShowVerdict(false,
                    "The station flashes keypads on a serial port; Kavlo.ini names the "
                    "USB HID keypad. Give a port.");
        return;
    }
    std::optional<PortTarget> target;
    // An empty field leaves target unset, so the port from Kavlo.ini is used; any text given must
    // parse, or the run does not start.
    if (const std::string given = edPort->text().trimmed().toStdString(); !given.empty()) {
        std::string error;
        target = ParsePortTarget(given, error);
        if (!target) {
            ShowVerdict(false, "Port " + Text(given) + ": " + Text(error));
            return;
        }
    }
    std::optional<SerialNumberAllocator> serials;
    if (cboxSerial->isChecked()) {
        const int type = commands_.State().Files.fileType;
        std::string error;
        // The allocator gets the state file path, with the spin box value as the start.
        serials.emplace(SerialStatePath(), spinSerial->value());
        if (type != kFileHex && type != kFileCkd) {
            error = "A serial number goes into a user definition (.hex or .ckd) only.";
        } else if (serials->Load(error) && !serials->Fits(count_ > 0 ? count_ : 1)) {
            error = "The serial numbers from " + std::to_string(serials->Next()) + " would pass " +
                    std::to_string(SerialNumberAllocator::kLast) + ".";
        }
        if (!error.empty()) {
            ShowVerdict(false, Text(error));
            return;
        }
        lblSerial->setText("Next serial " + QString::number(serials->Next()));
    }
    // Cleared before the run, so a Stop from an earlier run does not end this one at once.
    stop_ = false;
    SetRunning(true);
    lblVerdict->setText("…");
    // The window's own palette removes the green or red of the last verdict.
    lblVerdict->setPalette(palette());
    lblReason->clear();
    // Lives on the stack until Run returns; every wait of the run goes through it.
    ResponsiveClock clock(clock_);
    PortUnitStation::Callbacks callbacks;
    callbacks.say = [this](const std::string& text, bool) { Say(text); };
    callbacks.record = [this](const UnitRecord& unit) { ShowUnit(unit); };
    // stop_ changes only while events are handled, which means inside ResponsiveClock::Sleep or
    // Say.
    callbacks.stopRequested = [this] { return stop_; };
    PortUnitStation station(commands_, port_, target, clock, callbacks);
    RepeatOptions options;
    options.count = count_;
    // The allocator is lent for the run; null means no serial numbers are written.
    options.serials = serials ? &*serials : nullptr;
    const RepeatSummary summary = RepeatDownload(station, clock).Run(options);
    Say(SummaryText(summary) +
        (summary.stopReason.empty() ? std::string() : " " + summary.stopReason + "."));
    SetRunning(false);
}

// Does nothing between runs; during a run it only raises the flag, and it disables Stop so the
// request is made once.
void TfrmStation::btnStopClick() {
    if (!running_) {
        return;
    }
    stop_ = true;
    btnStop->setEnabled(false);
    Say("Stopping after this keypad.");
}

void TfrmStation::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run ends after the keypad under way; then the window may close.
        btnStopClick();
        // The close is refused; the window stays open after the run ends until it is closed again.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace loader
