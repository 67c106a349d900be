// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/tester/tester_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>

#include "common/data_folder.h"
#include "common/program_info.h"
#include "companions/core/expected_output.h"
#include "companions/tester/event_table.h"
#include "companions/tester/key_event_text.h"
#include "companions/tester/verify_panel.h"
#include "ui_common/light_palette.h"
#include "ui_common/wrapping_label.h"

namespace companions {

namespace {

// Poll interval for moving captured bytes into the table. Each byte keeps the timestamp the
// capture gave it (b.atMs), not the tick's time.
constexpr int kSerialTickMs = 10;

QString HexText(uint8_t byte) {
    // Two upper-case hex digits, zero-padded: 10 gives "0A", 255 gives "FF".
    return QString("%1").arg(byte, 2, 16, QChar('0')).toUpper();
}

}  // namespace

// The source is taken by value and moved in, so the window keeps its own port number and ini path.
TesterWindow::TesterWindow(TesterSource source, QWidget* parent)
    : QMainWindow(parent), source_(std::move(source)) {
    const bool serial = source_.kind == TesterSource::kSerial;
    setWindowTitle(serial ? "Pyx - serial key test" : "Tapcheck - keyboard key test");

    auto* central = new QWidget(this);
    status_ = new ui::WrappingLabel(central);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Every control refuses the focus, so keystrokes stay with the window and reach keyPressEvent
    // rather than a button.
    status_->setFocusPolicy(Qt::NoFocus);
    auto* clear = new QPushButton("&Clear", central);
    clear->setFocusPolicy(Qt::NoFocus);
    auto* top = new QHBoxLayout;
    top->addWidget(status_, 1);
    if (serial) {
        openClose_ = new QPushButton(central);
        openClose_->setFocusPolicy(Qt::NoFocus);
        top->addWidget(openClose_);
        // One button toggles the port. OpenPort and ClosePort set its label to match the state
        // after the call.
        connect(openClose_, &QPushButton::clicked, this, [this] {
            if (port_.IsOpen()) {
                ClosePort();
            } else {
                OpenPort();
            }
        });
    } else {
        // Only keyboard mode has this checkbox; releases_ stays null in serial mode. KeyEvent
        // returns before reading it in that mode.
        releases_ = new QCheckBox("Show key releases", central);
        releases_->setFocusPolicy(Qt::NoFocus);
        top->addWidget(releases_);
    }
    top->addWidget(clear);

    // Serial rows carry only the byte. Keyboard rows add key name, modifiers and event kind,
    // matching the five cells KeyEvent passes to Add.
    events_ = serial ? new EventTable({"Character", "Hex"}, central)
                     : new EventTable({"Character", "Hex", "Key", "Modifiers", "Event"}, central);
    verify_ = new VerifyPanel(central);
    auto* split = new QSplitter(Qt::Vertical, central);
    split->addWidget(events_);
    split->addWidget(verify_);
    // Equal stretch factors share extra height evenly between the event list and the verify panel.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    setCentralWidget(central);
    resize(820, 640);

    connect(clear, &QPushButton::clicked, events_, &EventTable::Clear);
    // The verify panel emits Listening when it starts or asks again. The window takes the focus
    // back so the next keystrokes arrive here.
    connect(verify_, &VerifyPanel::Listening, this, [this] {
        activateWindow();
        setFocus();
    });
    // The window itself is the capture area: it has the focus from the start, and nothing in
    // it can take the focus away.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();

    if (serial) {
        // The timer is created before OpenPort, which starts it on success. In keyboard mode it
        // stays null, hence the check in ClosePort.
        serialTimer_ = new QTimer(this);
        serialTimer_->setInterval(kSerialTickMs);
        connect(serialTimer_, &QTimer::timeout, this, &TesterWindow::TakeSerialBytes);
        // On failure the status line says why, and the button offers to try again.
        OpenPort();
    } else {
        ShowPortStatus(
            "Keyboard mode: click into this window and press the keypad's keys. Every key "
            "event is listed with the time since the one before.",
            true);
    }
}

TesterWindow::~TesterWindow() {
    // Stops the capture and closes the port while the child widgets still exist. The last bytes
    // taken can still be listed.
    ClosePort();
}

QString TesterWindow::PortStatus() const {
    return status_->FullText();
}

void TesterWindow::ShowPortStatus(const QString& text, bool ok) {
    status_->SetFullText(text);
    // The ok flag is kept so ColourPortStatus can recolour the same text after a palette change.
    statusOk_ = ok;
    ColourPortStatus();
}

void TesterWindow::ColourPortStatus() {
    QPalette p = status_->palette();
    // The colour is chosen against the label's current background, so it is recomputed from the
    // palette on each call.
    p.setColor(QPalette::WindowText,
               ui::StateColour(statusOk_, palette().color(status_->backgroundRole())));
    status_->setPalette(p);
}

void TesterWindow::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // status_ is null until the constructor creates it, so a palette change before that is
    // skipped.
    if (e->type() == QEvent::PaletteChange && status_ != nullptr) {
        ColourPortStatus();  // the desktop's palette changed under the status line
    }
}

bool TesterWindow::OpenPort() {
    // In keyboard mode, or with the port already open, it returns the current state at once. A
    // second call never reopens.
    if (source_.kind != TesterSource::kSerial || port_.IsOpen()) {
        return port_.IsOpen();
    }
    // The label is set first so every failure path below leaves the button offering to open.
    openClose_->setText("&Open port");
    // 0 means no port is set: the TesterSource default, or no N on the pyx command line.
    if (source_.comPort <= 0) {
        ShowPortStatus(
            "No keypad port is set. Use Set Port in the editor (or chanfix), or start "
            "pyx with the COM number.",
            false);
        return false;
    }
    // Settings are reread on each open, so edits to the ini file apply at the next open without a
    // restart.
    const loader::PortSettings settings = loader::LoadPortSettings(source_.iniPath);
    target_ = ResolveSerialTarget(source_.comPort, settings);
    const std::string& path = target_.port.path;
    if (path.empty() || port_.Open(path, target_.line) != loader::SerialPort::OpenResult::kOpened) {
        // An empty path never reached Open, so no system error exists and 0 is passed.
        const int error = path.empty() ? 0 : port_.LastOpenError();
        ShowPortStatus(QString::fromStdString(PortOpenFailureText(target_, error)), false);
        return false;
    }
    // Each open gets a new capture bound to this port and clock. The timer starts only after it,
    // so TakeSerialBytes always has one to poll.
    capture_ = std::make_unique<SerialCapture>(port_, clock_);
    capture_->Start();
    serialTimer_->start();
    openClose_->setText("&Close port");
    ShowPortStatus(QString::fromStdString(target_.port.Name()) + ", " +
                       QString::fromStdString(LineSettingsText(target_.line)) +
                       ": listening, nothing is sent. Press the keypad's keys.",
                   true);
    return true;
}

void TesterWindow::ClosePort() {
    if (capture_) {
        // Stop comes first, then one last Take. Bytes read before the stop still reach the table
        // and verify panel before the capture is dropped and the port closes.
        capture_->Stop();
        TakeSerialBytes();
        capture_.reset();
    }
    // The timer exists only in serial mode.
    if (serialTimer_ != nullptr) {
        serialTimer_->stop();
    }
    // Status and button change only when a port was really open. A second call, or any call in
    // keyboard mode, leaves the status line as it was.
    if (port_.IsOpen()) {
        port_.Close();
        openClose_->setText("&Open port");
        ShowPortStatus(QString::fromStdString(target_.port.given) +
                           " closed: other programs (the loader) may use it now.",
                       true);
    }
}

void TesterWindow::TakeSerialBytes() {
    if (!capture_) {
        return;
    }
    // Each byte goes to both the event table, with its capture timestamp, and the verify panel, in
    // arrival order.
    for (const ReceivedByte& b : capture_->Take()) {
        events_->Add(b.atMs, {QString::fromStdString(ByteName(b.byte)), HexText(b.byte)});
        verify_->Receive(b.byte, b.atMs);
    }
}

bool TesterWindow::event(QEvent* e) {
    // Tab and Backtab are keystrokes here, not focus moves.
    if (e->type() == QEvent::KeyPress && source_.kind == TesterSource::kKeyboard) {
        auto* key = static_cast<QKeyEvent*>(e);
        // QMainWindow::event would use these keys to move the focus, and keyPressEvent would not
        // see them. Returning true stops that.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            KeyEvent(key, true);
            return true;
        }
    }
    return QMainWindow::event(e);
}

void TesterWindow::keyPressEvent(QKeyEvent* e) {
    KeyEvent(e, true);
}

void TesterWindow::keyReleaseEvent(QKeyEvent* e) {
    KeyEvent(e, false);
}

void TesterWindow::KeyEvent(QKeyEvent* e, bool press) {
    // The keyboard is not a source in serial mode. Ignoring the event lets Qt pass it on as usual.
    if (source_.kind != TesterSource::kKeyboard) {
        e->ignore();
        return;
    }
    // The event is accepted even when nothing is listed, so a hidden release goes no further.
    e->accept();
    if (!press && !releases_->isChecked()) {
        return;
    }
    // Keystrokes are stamped with the same system clock the verify panel polls with, so pauses
    // compare on one time base.
    const int64_t now = clock_.NowMs();
    const std::optional<uint8_t> byte = TypedByte(*e);
    // Keys that type nothing (Shift, F1) leave Character and Hex blank but are still listed.
    const QString character = byte ? QString::fromStdString(ByteName(*byte)) : QString();
    const QString hex = byte ? HexText(*byte) : QString();
    const QString what =
        QString(press ? "press" : "release") + (e->isAutoRepeat() ? " (repeat)" : "");
    events_->Add(now, {character, hex, KeyName(e->key()), ModifierText(e->modifiers()), what});
    // Only first presses of typing keys reach the verify panel. A held key counts once, and
    // modifiers and releases add no bytes.
    if (press && byte && !e->isAutoRepeat()) {
        verify_->Receive(*byte, now);
    }
}

namespace {

const char* kTapcheckUsage =
    "Usage: tapcheck [--definition FILE]\n"
    "Keyboard key test: shows every keystroke the keypad types, and checks a definition key\n"
    "by key.\n"
    "\n"
    "  --definition FILE  definition (.ckd) to verify\n"
    "  -h, --help         show this text and exit\n"
    "  --version          show the version and exit\n";

const char* kPyxUsage =
    "Usage: pyx [N] [--definition FILE] [--ini FILE]\n"
    "Serial key test: shows every byte the keypad sends on COM N (1 to 16), and checks a\n"
    "definition key by key. Nothing is ever sent to the keypad.\n"
    "\n"
    "  --definition FILE  definition (.ckd) to verify\n"
    "  --ini FILE         port settings file instead of Kavlo.ini in the data folder\n"
    "  -h, --help         show this text and exit\n"
    "  --version          show the version and exit\n";

}  // namespace

int RunTester(int argc, char** argv, TesterSource::Kind kind) {
    const bool serial = kind == TesterSource::kSerial;
    const char* usage = serial ? kPyxUsage : kTapcheckUsage;
    // Answered before the window system starts, so they work without a display.
    if (std::optional<int> code =
            common::HandleInfoOptions(argc, argv, serial ? "pyx" : "tapcheck", usage)) {
        return *code;
    }
    // Built only after the info options, so --help and --version never need a display.
    QApplication app(argc, argv);
    QApplication::setApplicationName(serial ? "pyx" : "tapcheck");
    QApplication::setApplicationVersion(common::ProgramVersion());
    QCommandLineParser parser;
    QCommandLineOption definition("definition", "Definition (.ckd) to verify.", "FILE");
    QCommandLineOption ini("ini", "Port settings file instead of Kavlo.ini in the data folder.",
                           "FILE");
    parser.addOption(definition);
    // --ini and N are declared only for pyx, so tapcheck rejects them as unknown and prints its
    // usage below.
    if (serial) {
        parser.addOption(ini);
        parser.addPositionalArgument("N", "The keypad's COM port number (1 to 16).", "[N]");
    }
    if (!parser.parse(QApplication::arguments())) {
        fprintf(stderr, "%s: %s\n%s", serial ? "pyx" : "tapcheck", qPrintable(parser.errorText()),
                usage);
        // Exit code 2 marks a command-line error, as does the COM number check below.
        return 2;
    }

    TesterSource source;
    source.kind = kind;
    if (serial) {
        const QStringList args = parser.positionalArguments();
        bool ok = true;
        // Without N the port is 0 and the window reports that none is set. "3" gives 3; "x" fails
        // on ok, "3 4" on count and "-1" on sign.
        source.comPort = args.isEmpty() ? 0 : args[0].toInt(&ok);
        if (!ok || args.size() > 1 || source.comPort < 0) {
            fprintf(stderr, "pyx: expected one COM port number\n%s", usage);
            return 2;
        }
        // Without --ini, the ini file in the data folder is used.
        source.iniPath = parser.isSet(ini) ? parser.value(ini).toStdString()
                                           : common::DataFolder() + common::kKavloIniName;
    }
    // The window exists before the definition loads, so the Listening signal that LoadDefinition
    // triggers can give it the focus.
    TesterWindow window(source);
    window.show();
    // An unreadable definition only shows its reason in the panel. The program runs on and the
    // exit code is unaffected.
    if (parser.isSet(definition)) {
        window.Verify()->LoadDefinition(parser.value(definition));
    }
    return app.exec();
}

}  // namespace companions

#include "moc_tester_window.cpp"
