// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "common/clock.h"
#include "common/prompter.h"
#include "loader/ui/about_window.h"
#include "loader/ui/elided_label.h"
#include "loader/ui/main_window.h"
#include "loader/ui/port_params_dialog.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/base/user_images.h"
#include "tests/support/common_fakes/scripted_prompter.h"
#include "tests/support/link_fakes/fake_device_tree.h"
#include "tests/support/link_fakes/hid_fake_backend.h"
#include "tests/support/qt/qt_test.h"
#include "ui_common/light_palette.h"

namespace loader {

namespace {

// Records the tool buttons' states when a transfer starts logging, and counts transfers.
class ObservedMain : public TfrmMain {
public:
    using TfrmMain::TfrmMain;
    // Treats the first log call after the bar becomes enabled as the start of a transfer. At that
    // point it counts the transfer, notes whether any tool button is still enabled, and runs the
    // duringTransfer hook once. It then forwards to the window so the log still fills.
    void LogProgress(const std::string& text) override {
        const bool barOn = findChild<QProgressBar*>("ProgressBar1")->isEnabled();
        if (barOn && !inTransfer_) {
            sawTransfer = true;
            ++transfers;
            for (const char* name :
                 {"btnOpen", "btnDownload", "btnPort", "btnEraseRom", "btnEraseNv", "btnExit"}) {
                anyEnabledDuringTransfer |= findChild<QToolButton*>(name)->isEnabled();
            }
            if (duringTransfer) {
                duringTransfer();
            }
        }
        // Remembering the bar's state from the previous call makes only the off-to-on edge count.
        // Without it, every byte's progress call within one transfer would count as a new
        // transfer.
        inTransfer_ = barOn;
        TfrmMain::LogProgress(text);
    }
    bool sawTransfer = false;
    bool anyEnabledDuringTransfer = false;
    int transfers = 0;
    // Called once at each transfer start while the transfer is still running. It is empty unless a
    // test sets it.
    std::function<void()> duringTransfer;

private:
    bool inTransfer_ = false;
};

// Counts the paints a widget gets.
class PaintCounter : public QObject {
public:
    int count = 0;
    // Returning false lets each paint still reach the bar; the filter only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Input as the window system queues it while the thread is busy.
void PostClick(QWidget* widget) {
    // The events are posted, not sent, so they sit in the queue until the event loop runs, as real
    // input does while the thread is blocked. QTest::mouseClick, by contrast, delivers them at
    // once.
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
    // On release the buttons held are NoButton, since the left button has just been let go.
    QCoreApplication::postEvent(
        widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
}

void PostKey(QWidget* widget, Qt::Key key) {
    // A key is posted as a press and a release, likewise left queued until the event loop runs.
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

// Every Rig's simulated device is built from this config, whose letter is 'R'.
sim::DeviceConfig RsDevice() {
    sim::DeviceConfig c;
    c.letter = 'R';
    return c;
}

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Members are built in declaration order. The clock and device come before the port that takes
    // them, and the temp folder comes before the path read from it. The window gets the data
    // folder with a trailing slash and is handed the port dialog, which is its child.
    struct Rig {
        Rig() : device(RsDevice()), port(clock, device), hid(&clock) {
            main = std::make_unique<ObservedMain>(prompter, LoaderDevices{port, hid, clock},
                                                  LoaderPaths::InDataFolder(DataFolder()));
            params = std::make_unique<TfrmPortParams>(main->Commands(), prompter, main.get());
            main->SetPortParams(params.get());
        }
        // The dialog is destroyed first because it is a Qt child of the window. Destroying the
        // window first would delete the dialog through its parent, and the unique_ptr would then
        // delete it a second time.
        ~Rig() {
            params.reset();
            main.reset();
        }
        // The trailing slash is part of the "Path=" line the log starts with.
        std::string DataFolder() const { return folder.string() + "/"; }
        std::string Ini() const { return (folder / "Kavlo.ini").string(); }
        void WriteIni(const std::string& text) const { std::ofstream(Ini()) << text; }
        std::string ReadIni() const {
            std::ifstream in(Ini());
            // Reads the file byte for byte, CR LF included, so tests can compare whole text.
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        template <typename T>
        T* Find(const char* name, QWidget* in = nullptr) const {
            T* w = (in ? in : static_cast<QWidget*>(main.get()))->findChild<T*>(name);
            if (w == nullptr) {
                qFatal("missing %s", name);
            }
            return w;
        }
        QString Log() const { return Find<QPlainTextEdit>("memoProgress")->toPlainText(); }

        common::VirtualClock clock;
        sim::DeviceModel device;
        sim::SimulatedPort port;
        testsupport::FakeHidBackend hid;
        testsupport::ScriptedPrompter prompter;
        testsupport::TempFolder temp;
        std::filesystem::path folder = temp.Path();
        std::unique_ptr<ObservedMain> main;
        std::unique_ptr<TfrmPortParams> params;
    };

private slots:
    void controlsAndInitialStates() {
        Rig r;
        r.main->FormCreate({});
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        QCOMPARE(r.main->windowTitle(),
                 QString("Kavlo  -  Quorvel Downloader -  v6.40   (Package:317)"));
        // It fits a 1024 x 768 screen at the default font, and so does the port dialog.
        QVERIFY(r.main->frameGeometry().width() <= 1024 && r.main->frameGeometry().height() <= 768);
        QVERIFY(r.params->minimumSizeHint().width() <= 1024 &&
                r.params->minimumSizeHint().height() <= 768);
        const QPoint screenCentre = r.main->screen()->availableGeometry().center();
        // Centred on the screen, give or take the frame.
        QVERIFY(qAbs(r.main->geometry().center().x() - screenCentre.x()) <= 4);
        QVERIFY(qAbs(r.main->geometry().center().y() - screenCentre.y()) <= 4);

        struct Button {
            const char* name;
            const char* text;
            bool enabled;
            const char* tip;
        };
        // The two erase buttons start disabled; identification enables them.
        const Button buttons[] = {
            {"btnOpen", "&Open File", true, ""},
            {"btnDownload", "&Download", true, "Download open file to Brontel"},
            {"btnPort", "Port Setup", true, "Change port settings / Ping Brontel"},
            {"btnEraseRom", "Erase ROM", false,
             "Return Brontel ROM to factory defaults - Requires v4+"},
            {"btnEraseNv", "Erase User", false,
             "Erase custom key defintions (2-finger reset) - Requires v4+"},
            {"btnExit", "Exit", true, ""},
        };
        // Each button's width must reach its size hint, or its caption would be clipped.
        for (const Button& b : buttons) {
            auto* button = r.Find<QToolButton>(b.name);
            QCOMPARE(button->text(), QString(b.text));
            QCOMPARE(button->isEnabled(), b.enabled);
            QCOMPARE(button->toolTip(), QString(b.tip));
            // Nothing cut off.
            QVERIFY2(button->width() >= button->sizeHint().width(), b.name);
        }
        QMenu* menu = r.Find<QToolButton>("btnPort")->menu();
        QVERIFY(menu != nullptr);
        // The two entries of the loader, then ours: the production station.
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions()[0]->text(), QString("Port &Settings"));
        QCOMPARE(menu->actions()[1]->text(), QString("Ping &Brontel"));
        QCOMPARE(menu->actions()[2]->text(), QString("Production s&tation..."));

        QCOMPARE(r.Find<QGroupBox>("gboxFile")->title(), QString(" Target "));
        QCOMPARE(r.Find<QGroupBox>("gboxProgress")->title(), QString(" Progress "));
        for (const char* name : {"lblFilename", "lblFileType", "lblFilePort", "lblBrontel",
                                 "lblBootloader", "lblUserMemory"}) {
            auto* label = r.Find<QLabel>(name);
            QVERIFY2(label->isVisible(), name);
            QVERIFY2(label->width() >= label->sizeHint().width(), name);
        }
        // These controls exist but stay hidden in this layout.
        for (const char* name : {"lblFamily", "edModelNumber", "lblRomMemory", "edROM"}) {
            QVERIFY2(!r.Find<QWidget>(name)->isVisible(), name);
        }
        QVERIFY(!r.Find<QPushButton>("btnClear")->isVisible());
        QVERIFY(!r.Find<QPushButton>("Button1")->isVisible());
        // The bootloader and user memory boxes stand on one row.
        QCOMPARE(r.Find<QLineEdit>("edBootloader")->y(), r.Find<QLineEdit>("edNV")->y());
        // The port dialog is a child of the window, so its spin box's line edit shows up in this
        // search; the window check leaves it out.
        for (QLineEdit* edit : r.main->findChildren<QLineEdit*>()) {
            // The port dialog's delay box is a child too, and is for typing.
            QVERIFY(edit->isReadOnly() || edit->window() != r.main.get());
        }
        auto* bar = r.Find<QProgressBar>("ProgressBar1");
        QVERIFY(!bar->isEnabled());
        // Before any transfer the bar is disabled and its maximum is 1.
        QCOMPARE(bar->maximum(), 1);
        QCOMPARE(r.Log(), QString::fromStdString("Path=" + r.DataFolder() + "\n\n"));

        // A snapshot is saved only when the environment variable names a folder.
        if (const char* dir = std::getenv("KAVLO_SNAPSHOT_DIR")) {
            r.main->grab().save(QString(dir) + "/kavlo_main.png");
        }
    }

    void logKeepsLastLineVisibleAndShowsTheBar() {
        Rig r;
        r.main->FormCreate({});
        r.main->show();
        r.main->ClearLog();
        // A leading CR LF becomes a newline, and successive calls append with no separator:
        // "Checking ..." then "SUCCESS." become one line.
        r.main->LogProgress("\r\nChecking ...");
        r.main->LogProgress("SUCCESS.");
        QCOMPARE(r.Log(), QString("\nChecking ...SUCCESS."));
        // 8-bit text: UTF-8, or Latin-1 where it is no UTF-8.
        r.main->ClearLog();
        // The lone trailing byte makes the whole string invalid UTF-8, so all of it is read as
        // Latin-1. The two-byte pair then shows as two characters, not one.
        r.main->LogProgress("\xC3\xA9 \xE9");
        QCOMPARE(r.Log(), QString::fromLatin1("\xC3\xA9 \xE9"));
        r.main->ClearLog();
        r.main->LogProgress("\xC3\xA9");
        // When the same pair stands alone it is valid UTF-8, so it is decoded as one character.
        QCOMPARE(r.Log(), QString::fromUtf8("\xC3\xA9"));
        r.main->ClearLog();
        r.main->LogProgress("\r\nChecking ...SUCCESS.");
        auto* bar = r.Find<QProgressBar>("ProgressBar1");
        // An empty text leaves the log unchanged, as the comparison after ShowProgress confirms.
        r.main->LogProgress("");
        // Progress is given as maximum, value and enabled: here 3, 2 and on.
        r.main->ShowProgress({3, 2, true});
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 2);
        QVERIFY(bar->isEnabled());
        QCOMPARE(r.Log(), QString("\nChecking ...SUCCESS."));
        // After 200 lines the log scrolls, and it must sit at the bottom, showing the last line.
        for (int i = 0; i < 200; ++i) {
            r.main->LogProgress("\r\nline " + std::to_string(i));
        }
        auto* scroll = r.Find<QPlainTextEdit>("memoProgress")->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        QCOMPARE(scroll->value(), scroll->maximum());
    }

    void barPaintsOnlyWhenItsFillChanges() {
        // A full image steps the bar 5020 times; a paint for each would cost the transfer
        // its pace. Only the steps that change the filled pixels may paint.
        Rig r;
        r.main->FormCreate({});
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        auto* bar = r.Find<QProgressBar>("ProgressBar1");
        PaintCounter paints;
        bar->installEventFilter(&paints);
        constexpr int kSteps = 5020;
        // The loop makes 5021 calls, from 0 to 5020. The filled width can change at most once per
        // pixel, so paints must stay within the bar's width plus the two forced ones.
        for (int i = 0; i <= kSteps; ++i) {
            r.main->ShowProgress({kSteps, i, true});
        }
        // Paints are queued, so the event loop must run before they can be counted.
        QCoreApplication::processEvents();
        QVERIFY(paints.count > 0);
        QVERIFY2(paints.count <= bar->width() + 2, qPrintable(QString::number(paints.count)));
        QCOMPARE(bar->value(), kSteps);
        QVERIFY(bar->isEnabled());
        // The end of a transfer and the start of the next are shown whatever the fill.
        r.main->ShowProgress({kSteps, kSteps, false});
        QVERIFY(!bar->isEnabled());
        r.main->ShowProgress({kSteps, 0, true});
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->isEnabled());
    }

    void timeBesideTheBarShowsWholeAndClears() {
        // As in a freshly started loader: the label was laid out empty, and a transfer keeps
        // the event loop away while its text grows.
        Rig r;
        r.main->FormCreate({});
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        auto* time = r.Find<QLabel>("lblTime");
        auto* bar = r.Find<QProgressBar>("ProgressBar1");
        // Shown whole means the label is at least as wide as its text needs and starts to the
        // right of the bar.
        auto shownWhole = [&] {
            return time->width() >= time->sizeHint().width() &&
                   time->geometry().left() >= bar->geometry().right();
        };
        r.main->ShowEstimate(6000);
        QCOMPARE(time->text(), QString("about 6 s"));
        QVERIFY(shownWhole());
        ProgressBar progress{100, 50, true};
        progress.elapsedMs = 65'000;
        progress.expectedMs = 200'000;
        r.main->ShowProgress(progress);
        // 65000 ms shows as 1 min 05 s. The time left is 200000 - 65000 = 135000 ms, which shows
        // as 2 min 15 s.
        QCOMPARE(time->text(), QString("1 min 05 s, about 2 min 15 s left"));
        QVERIFY(shownWhole());
        // A disabled progress clears the time text.
        progress.enabled = false;
        r.main->ShowProgress(progress);
        QVERIFY(time->text().isEmpty());
    }

    void paintsAtOnceOnlyDuringDeviceWork() {
        // While device work blocks the thread the window paints each change at once (the
        // hourglass is up then); the changes after it wait for the event loop and are
        // painted together, rather than one full paint each.
        class BusyPaints : public QObject {
        public:
            int busy = 0;
            int idle = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) {
                    // A paint counts as busy when an override cursor is set, and as idle
                    // otherwise.
                    ++(QApplication::overrideCursor() != nullptr ? busy : idle);
                }
                return false;
            }
        };
        Rig r;
        r.WriteIni("[Com Port Configuration]\r\nComPort=3\r\n");
        r.main->FormCreate({});
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        // Pending paints from showing the window are flushed first so that they are not counted.
        QCoreApplication::processEvents();
        BusyPaints paints;
        r.main->installEventFilter(&paints);
        // Identify runs on this thread. Every paint during it must be a busy one, none may be idle
        // right after, and idle paints come once the event loop runs again.
        QVERIFY(r.main->Commands().Identify());
        QVERIFY(paints.busy > 0);
        QCOMPARE(paints.idle, 0);
        QTRY_VERIFY(paints.idle > 0);
        QCOMPARE(r.Find<QLineEdit>("edFilePort2")->text(), QString("Connection type = RS232"));
    }

    void buttonsFollowIdentificationAndTransfer() {
        Rig r;
        r.WriteIni("[Com Port Configuration]\r\nComPort=3\r\n");
        std::ofstream(r.folder / "defs.hex")
            << testsupport::HexFileText(testsupport::WholeUserImage(220));
        // The file path given to FormCreate opens that file at start-up.
        r.main->FormCreate({(r.folder / "defs.hex").string()});
        r.main->Commands().Identify();
        QVERIFY(r.Find<QToolButton>("btnEraseRom")->isEnabled());
        QVERIFY(r.Find<QToolButton>("btnDownload")->isEnabled());
        QCOMPARE(r.Find<QLineEdit>("edFilePort2")->text(), QString("Connection type = RS232"));
        QCOMPARE(r.Find<QLabel>("lblFilePort")->palette().color(QPalette::WindowText),
                 ui::kReadableGreen);

        // The click runs the whole download before it returns, so the transfer has been seen when
        // the next line runs.
        QTest::mouseClick(r.Find<QToolButton>("btnDownload"), Qt::LeftButton);
        QVERIFY(r.main->sawTransfer);
        // No tool button may be enabled at the moment the transfer starts logging.
        QVERIFY(!r.main->anyEnabledDuringTransfer);
        QVERIFY(r.Log().endsWith("...USER BURN SUCCESS!"));
        for (const char* name :
             {"btnOpen", "btnDownload", "btnPort", "btnEraseRom", "btnEraseNv", "btnExit"}) {
            QVERIFY(r.Find<QToolButton>(name)->isEnabled());
        }
        QVERIFY(!r.Find<QProgressBar>("ProgressBar1")->isEnabled());

        // A silent port: download off again.
        r.port.SetBusy(true);
        // With the port busy the ping gets no answer. Download and Erase User are switched off,
        // and the port label turns red.
        r.main->mnuPingBrontelClick();
        QVERIFY(!r.Find<QToolButton>("btnDownload")->isEnabled());
        QVERIFY(!r.Find<QToolButton>("btnEraseNv")->isEnabled());
        // A red that can be read on the white (pure red has a contrast of only 4:1).
        QCOMPARE(r.Find<QLabel>("lblFilePort")->palette().color(QPalette::WindowText),
                 QColor(200, 0, 0));
    }

    // Clicks and keys on the tool bar while a download runs are dropped, not carried out
    // when it ends: one transfer, and no erase question afterwards.
    void inputDuringATransferIsDiscarded() {
        Rig r;
        r.WriteIni("[Com Port Configuration]\r\nComPort=3\r\n");
        std::ofstream(r.folder / "defs.hex")
            << testsupport::HexFileText(testsupport::WholeUserImage(220));
        r.main->FormCreate({(r.folder / "defs.hex").string()});
        // The start-up identification and automatic download run on real timers; on a busy
        // machine they would fire in the middle of this test and add a second transfer.
        for (QTimer* timer : r.main->findChildren<QTimer*>()) {
            timer->stop();
        }
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        r.main->Commands().Identify();
        QVERIFY(r.Find<QToolButton>("btnEraseNv")->isEnabled());
        auto* download = r.Find<QToolButton>("btnDownload");
        // While the first transfer runs, it posts two more Download clicks, an Erase User click
        // and a space on Erase ROM. All of them wait in the queue until the transfer ends.
        r.main->duringTransfer = [&] {
            PostClick(download);
            PostClick(download);
            PostClick(r.Find<QToolButton>("btnEraseNv"));
            PostKey(r.Find<QToolButton>("btnEraseRom"), Qt::Key_Space);
        };
        QTest::mouseClick(download, Qt::LeftButton);
        // Two passes of the event loop deliver the queued input. Still one transfer, and no prompt
        // recorded, shows the input was dropped rather than run, since an erase would have asked a
        // question.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(r.main->transfers, 1);
        QVERIFY(r.prompter.Records().empty());
        QVERIFY(r.Log().endsWith("...USER BURN SUCCESS!"));
        // Input after the transfer works as ever.
        r.main->duringTransfer = nullptr;
        QTest::mouseClick(download, Qt::LeftButton);
        QCOMPARE(r.main->transfers, 2);
    }

    void startupTimersShowSplashAndIdentify() {
        Rig r;
        r.WriteIni("[Com Port Configuration]\r\nComPort=3\r\n");
        // The QPointer turns null once the about window is deleted. The test waits up to 800 ms
        // for it to show and up to 2000 ms for it to go.
        QPointer<TfrmAbout> about = new TfrmAbout;
        r.main->SetAboutWindow(about);
        r.main->FormCreate({});
        r.main->show();
        QTRY_VERIFY_WITH_TIMEOUT(about && about->isVisible(), 800);
        QVERIFY(about->findChild<QLabel*>("Label1")->text() == "Initializing...");
        QVERIFY(about->findChild<QLabel*>("Label3")->text().contains("GNU GPL v3 or later"));
        QTRY_VERIFY_WITH_TIMEOUT(about.isNull(), 2000);
        QVERIFY(r.Log().contains("Checking for Brontel on COM port:"));
        QVERIFY(r.main->isVisible());
    }

    void portDialogMapsTheFileAndSavesOnOk() {
        Rig r;
        r.WriteIni(
            "[Com Port Configuration]\r\nComPort=5\r\nBaudRate=19200\r\nParity=Even\r\n"
            "DataBits=7\r\nStopBits=2\r\nDownloadDelay=20\r\n");
        TfrmPortParams& d = *r.params;
        d.show();
        QCOMPARE(d.windowTitle(), QString("Kavlo Port Parameters"));
        QCOMPARE(r.Find<QComboBox>("cboxPort", &d)->currentText(), QString("COM5"));
        QCOMPARE(r.Find<QComboBox>("cboxBaud", &d)->currentText(), QString("19200"));
        QCOMPARE(r.Find<QComboBox>("cboxParity", &d)->currentText(), QString("Even"));
        QCOMPARE(r.Find<QComboBox>("cboxDataBits", &d)->currentText(), QString("7"));
        QCOMPARE(r.Find<QComboBox>("cboxStopBits", &d)->currentText(), QString("2"));
        QCOMPARE(r.Find<QLabel>("lblPortPath", &d)->text(), QString("/dev/ttyUSB0"));
        for (QComboBox* list : d.findChildren<QComboBox*>()) {
            QVERIFY(!list->isEditable());
            QVERIFY(list->isEnabled());
        }
        // The list starts at COM1, so index 6 is COM7, which is what OK saves.
        r.Find<QComboBox>("cboxPort", &d)->setCurrentIndex(6);
        QTest::mouseClick(r.Find<QPushButton>("btnOK", &d), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const std::string ini = r.ReadIni();
        QVERIFY(ini.find("ComPort=7") != std::string::npos);
        QVERIFY(ini.find("ComType=R") != std::string::npos);
        QVERIFY(ini.find("Parity=Even") != std::string::npos);
        QVERIFY(ini.find("DownloadDelay=20") != std::string::npos);

        // Defaults change the lists only; Cancel saves nothing.
        d.show();
        QTest::mouseClick(r.Find<QPushButton>("btnDefaults", &d), Qt::LeftButton);
        QCOMPARE(r.Find<QComboBox>("cboxPort", &d)->currentText(), QString("COM1"));
        QCOMPARE(r.Find<QComboBox>("cboxBaud", &d)->currentText(), QString("9600"));
        QCOMPARE(r.Find<QComboBox>("cboxDataBits", &d)->currentText(), QString("8"));
        QTest::mouseClick(r.Find<QPushButton>("btnCancel", &d), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(r.ReadIni(), ini);
    }

    // The delay box takes 0 to 1000 ms: a larger value cannot be typed, one from the file is
    // shown bounded, and OK writes the delay only when it differs from the file's.
    void portDialogDownloadDelayWithinBounds() {
        Rig r;
        // The file's INT_MAX is shown bounded at the spin box's maximum of 1000.
        r.WriteIni("[Com Port Configuration]\r\nComPort=5\r\nDownloadDelay=2147483647\r\n");
        TfrmPortParams& d = *r.params;
        d.show();
        auto* spin = r.Find<QSpinBox>("spinDownloadDelay", &d);
        QCOMPARE(spin->value(), 1000);
        QCOMPARE(spin->maximum(), 1000);
        spin->selectAll();
        // With the box limited to 1000, the fourth digit of "5000" is refused and 500 is left.
        QTest::keyClicks(spin, "5000");
        QCOMPARE(spin->value(), 500);
        QTest::mouseClick(r.Find<QPushButton>("btnOK", &d), Qt::LeftButton);
        QVERIFY(r.ReadIni().find("DownloadDelay=500\r\n") != std::string::npos);

        // Unchanged: the file keeps its own value; Brontel-K disables the box.
        r.WriteIni("[Com Port Configuration]\r\nComPort=5\r\nDownloadDelay=0x10\r\n");
        d.show();
        QCOMPARE(spin->value(), 16);
        QVERIFY(spin->isEnabled());
        QTest::mouseClick(r.Find<QPushButton>("btnOK", &d), Qt::LeftButton);
        QVERIFY(r.ReadIni().find("DownloadDelay=0x10\r\n") != std::string::npos);
        d.show();
        // Ticking the Brontel-K box disables the delay box.
        QTest::mouseClick(r.Find<QCheckBox>("cboxUseBrontelK", &d), Qt::LeftButton);
        QVERIFY(!spin->isEnabled());
        QTest::mouseClick(r.Find<QPushButton>("btnCancel", &d), Qt::LeftButton);
    }

    void portDialogShowsIdentitiesAndUsesTheStableName() {
        Rig r;
        testsupport::FakeDeviceTree tree;
        tree.Workbench();
        r.WriteIni(
            "; kept\r\n[Com Port Configuration]\r\nComPort=5\r\nBaudRate=19200\r\n"
            "[Other]\r\nKey=Value\r\n");
        TfrmPortParams& d = *r.params;
        // The inventory built from the fake tree fills the list's extra columns: column 1 holds
        // the device path and column 2 its identity.
        d.SetInventory(PortInventory(tree.Root()));
        d.show();
        auto* ports = r.Find<QComboBox>("cboxPort", &d);
        auto* stableName = r.Find<QPushButton>("btnStableName", &d);
        const QString ftdi = "FTDI FT232R USB UART, serial A10K3XYZ, 0403:6001, ftdi_sio";
        QCOMPARE(ports->itemText(4), QString("COM5"));
        QCOMPARE(ports->model()->index(4, 1).data().toString(), QString("/dev/ttyUSB0"));
        QCOMPARE(ports->model()->index(4, 2).data().toString(), ftdi);
        QCOMPARE(ports->model()->index(10, 2).data().toString(),
                 QString("Quorvel Brontel 317, serial K00042, 16c0:0483, cdc_acm"));
        QCOMPARE(r.Find<ElidedLabel>("lblPortIdentity", &d)->FullText(), ftdi);
        QVERIFY(stableName->isEnabled());

        // The stable name is saved at once in a new [Port Paths] section, appended after a blank
        // line. The comment and the other section are kept.
        QTest::mouseClick(stableName, Qt::LeftButton);
        const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0";
        QCOMPARE(r.ReadIni(),
                 "; kept\r\n[Com Port Configuration]\r\nComPort=5\r\nBaudRate=19200\r\n"
                 "[Other]\r\nKey=Value\r\n\r\n[Port Paths]\r\nCOM5=" +
                     byId + "\r\n");
        QCOMPARE(r.Find<ElidedLabel>("lblPortPath", &d)->FullText(), QString::fromStdString(byId));
        QCOMPARE(r.Find<ElidedLabel>("lblPortIdentity", &d)->FullText(), ftdi);  // the same adapter
        QVERIFY(!stableName->isEnabled());
        QVERIFY(d.isVisible());  // nothing else was saved or closed

        // Index 1 is COM2. With no device there, the stable-name button is disabled.
        ports->setCurrentIndex(1);  // COM2: nothing there
        QCOMPARE(r.Find<ElidedLabel>("lblPortIdentity", &d)->FullText(),
                 QString("(no device there now)"));
        QVERIFY(!stableName->isEnabled());
        ports->setCurrentIndex(10);  // the keypad's own port has a stable name too
        QVERIFY(stableName->isEnabled());
        QTest::mouseClick(r.Find<QCheckBox>("cboxUseBrontelK", &d), Qt::LeftButton);
        QVERIFY(!stableName->isEnabled());
        QTest::mouseClick(r.Find<QPushButton>("btnCancel", &d), Qt::LeftButton);
    }

    void portDialogBrontelKChoiceAndOutOfRangePort() {
        Rig r;
        // A port number of 23 is still shown, as COM23, while the Brontel-K box is ticked and the
        // port list is disabled.
        r.WriteIni("[Com Port Configuration]\r\nComPort=23\r\nbBrontelK=1\r\n");
        TfrmPortParams& d = *r.params;
        d.show();
        auto* check = r.Find<QCheckBox>("cboxUseBrontelK", &d);
        QVERIFY(check->isChecked());
        QVERIFY(!r.Find<QComboBox>("cboxPort", &d)->isEnabled());
        QVERIFY(!r.Find<QPushButton>("btnDefaults", &d)->isEnabled());
        QVERIFY(r.Find<QLabel>("lblPort", &d)->isEnabled());
        QCOMPARE(r.Find<QComboBox>("cboxPort", &d)->currentText(), QString("COM23"));

        // Unchecking takes effect in memory at once and survives Cancel.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!r.main->Commands().State().Settings.bBrontelK);
        QVERIFY(r.Find<QLabel>("lblPort", &d)->isEnabled());
        QVERIFY(r.Find<QComboBox>("cboxPort", &d)->isEnabled());
        QTest::mouseClick(r.Find<QPushButton>("btnCancel", &d), Qt::LeftButton);
        QVERIFY(!r.main->Commands().State().Settings.bBrontelK);

        // Shown again: the file holds the choice again; unchecking and OK save it.
        d.show();
        QVERIFY(check->isChecked());
        QTest::mouseClick(check, Qt::LeftButton);
        QTest::mouseClick(r.Find<QPushButton>("btnOK", &d), Qt::LeftButton);
        const std::string ini = r.ReadIni();
        QVERIFY(ini.find("ComPort=23") != std::string::npos);
        QVERIFY(ini.find("bBrontelK=0") != std::string::npos);
    }

    // The search of the dialog is the loader's: it probes the ports, and saves only where the
    // device answered.
    void portDialogSearch() {
        Rig r;
        r.WriteIni("[Com Port Configuration]\r\nComPort=2\r\nBaudRate=4800\r\n");
        TfrmPortParams& d = *r.params;
        d.show();
        // Picks not yet accepted survive a failed search, so OK still saves them.
        r.Find<QComboBox>("cboxPort", &d)->setCurrentIndex(3);
        r.Find<QComboBox>("cboxBaud", &d)->setCurrentIndex(4);
        // With the port busy, the search fails on every port. It leaves one message, a port number
        // of 0 in the settings, and the file still at COM2.
        r.port.SetBusy(true);
        QTest::mouseClick(r.Find<QPushButton>("btnSearch", &d), Qt::LeftButton);
        QCOMPARE(r.Find<QPushButton>("btnSearch", &d)->text(), QString("Search"));
        QVERIFY(r.Find<QPushButton>("btnOK", &d)->isEnabled());
        QVERIFY(d.isVisible());
        QCOMPARE(r.prompter.Records().size(), size_t(1));
        QCOMPARE(r.prompter.Records()[0].caption, std::string("Kavlo Search Failed"));
        // Every port refused as held by another program, and the message says so.
        QVERIFY(r.prompter.Records()[0].text.starts_with(
            "Could not locate Brontel on COM1 through COM16 or USB HID.\n\nCOM1 (/dev/ttyS0)"));
        QVERIFY(r.prompter.Records()[0].text.ends_with(
            " are in use by another program. Close that program and search again."));
        QCOMPARE(r.Find<QComboBox>("cboxPort", &d)->currentText(), QString("COM4"));
        QCOMPARE(r.Find<QComboBox>("cboxBaud", &d)->currentText(), QString("19200"));
        QCOMPARE(r.main->Commands().State().Settings.ComNumber(), 0);
        QVERIFY(r.ReadIni().find("ComPort=2") != std::string::npos);

        // Once the port is free, the search finds the device on COM1 at 9600, accepts the dialog
        // and saves both.
        r.port.SetBusy(false);
        QTest::mouseClick(r.Find<QPushButton>("btnSearch", &d), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QVERIFY(r.ReadIni().find("ComPort=1") != std::string::npos);
        QVERIFY(r.ReadIni().find("BaudRate=9600") != std::string::npos);
    }

    // Port Settings pings after OK only.
    void portSettingsPingsAfterOk() {
        Rig r;
        r.WriteIni("[Com Port Configuration]\r\nComPort=3\r\n");
        r.main->FormCreate({});
        r.main->ClearLog();
        r.main->LogProgress("kept");
        // A zero-time timer fires once the dialog's event loop is running, so it answers the
        // dialog opened by the next call. Rejecting leaves the log as it was.
        QTimer::singleShot(0, r.params.get(), [&] { r.params->reject(); });
        r.main->mnuPortSettingsClick();
        QCOMPARE(r.Log(), QString("kept"));
        QTimer::singleShot(0, r.params.get(), [&] { r.params->accept(); });
        r.main->mnuPortSettingsClick();
        // After OK the log was cleared and the settings file reread, the start of the ping.
        QVERIFY(r.Log().startsWith("Reading KAVLO.INI:"));
    }

    // The window builds the dialog when Port Settings is first chosen, once.
    void portDialogIsBuiltOnFirstUse() {
        Rig r;
        // The ready-made dialog is removed so that only the maker can supply one, and the maker
        // counts each build.
        r.main->SetPortParams(nullptr);
        r.params.reset();
        int built = 0;
        r.main->SetPortParamsMaker([&] {
            ++built;
            return new TfrmPortParams(r.main->Commands(), r.prompter, r.main.get());
        });
        r.main->FormCreate({});
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        QCOMPARE(built, 0);
        QVERIFY(r.main->findChild<TfrmPortParams*>() == nullptr);
        for (int i = 0; i < 2; ++i) {
            // Each timer finds the open dialog, checks that it is visible and rejects it. Two
            // openings must build it only once.
            QTimer::singleShot(0, r.main.get(), [&] {
                auto* d = r.main->findChild<TfrmPortParams*>();
                QVERIFY(d != nullptr && d->isVisible());
                d->reject();
            });
            r.main->mnuPortSettingsClick();
        }
        QCOMPARE(built, 1);
    }

    // A long device path stays readable: elided in the middle, whole in the tooltip. The
    // dialog opens over the loader's window.
    // A long path in the File Name box shows its end, the file's name.
    void fileNameBoxShowsTheFileName() {
        Rig r;
        const std::filesystem::path deep = r.folder / "customers" /
                                           "a very long folder name for the keypads of line three" /
                                           "definitions of the second shift";
        std::filesystem::create_directories(deep);
        const std::string file = (deep / "junk.hex").string();
        std::ofstream(file) << "01\n";
        r.main->FormCreate({file});
        r.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        // With the cursor at the end of the text, the box shows the end of the long path, the
        // file's name; the tooltip carries the whole path.
        auto* box = r.Find<QLineEdit>("edFileName");
        QVERIFY2(box->text().endsWith("junk.hex"), qPrintable(box->text()));
        QCOMPARE(box->cursorPosition(), static_cast<int>(box->text().size()));
        QCOMPARE(box->toolTip(), box->text());
    }

    void portDialogShowsLongPathsAndSitsOnItsParent() {
        Rig r;
        // The long path comes from the file's [Port Paths] section for COM5.
        const std::string path =
            "/dev/serial/by-id/usb-Quorvel_Brontel_Keypad_Serial_Adapter_0123456789ABCDEF-if00-"
            "port0";
        r.WriteIni("[Com Port Configuration]\r\nComPort=5\r\n[Port Paths]\r\nCOM5=" + path +
                   "\r\n");
        r.main->FormCreate({});
        r.main->show();
        // Moving the window off the screen's centre makes centring on it distinguishable from
        // centring on the screen.
        r.main->move(r.main->pos() + QPoint(60, 40));
        QVERIFY(QTest::qWaitForWindowExposed(r.main.get()));
        TfrmPortParams& d = *r.params;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto* label = r.Find<QLabel>("lblPortPath", &d);
        QCOMPARE(label->toolTip(), QString::fromStdString(path));
        // The label is elided in the middle with an ellipsis, keeping "/dev/" at the start and
        // "port0" at the end, and it fits within the dialog's width.
        QVERIFY2(label->text().contains(QChar(0x2026)), qPrintable(label->text()));
        QVERIFY(label->text().startsWith("/dev/"));
        QVERIFY(label->text().endsWith("port0"));
        QVERIFY(label->geometry().right() <= d.width());
        // The dialog's centre must lie within 4 pixels, counted in x plus y, of the window's
        // centre.
        const QPoint offset = d.frameGeometry().center() - r.main->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 4,
                 qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));
        d.reject();
    }
};

}  // namespace
}  // namespace loader

BRONTEL_QT_TEST(loader::MainWindowTest);
#include "main_window_test.moc"
