// Both windows, offscreen, under a light and a dark desktop palette: every label, button
// caption, field and grid cell reads at a contrast of at least 4.5:1.
#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "common/clock.h"
#include "common/prompter.h"
#include "editor/model/macro_entry.h"
#include "editor/ui/editor_folders.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/main_window.h"
#include "loader/link/hid_fake_backend.h"
#include "loader/ui/about_window.h"
#include "loader/ui/main_window.h"
#include "loader/ui/port_params_dialog.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "text_contrast.h"

namespace ui_common::test {

namespace {

// A dark desktop theme's palette: light text on dark grounds.
QPalette DarkPalette() {
    // Window, AlternateBase and Button share one grey (0x35) while Base is darker (0x25), so text
    // is measured against both grounds: fields and plain grid rows on one, alternate rows and
    // buttons on the other.
    QPalette p;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x25, 0x25, 0x25);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    // Selected cells draw black on this blue; the range selected in EditorWindow puts such cells
    // on screen, so the check measures them.
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x45));
    p.setColor(QPalette::Mid, QColor(0x2A, 0x2A, 0x2A));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    // Disabled text is a mid grey here, which the check must still accept against the dark
    // grounds.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

// Both dialogs return no file without opening a window, so nothing modal can stop the offscreen
// run.
class NoDialogs : public editor::FileDialogs {
public:
    std::optional<QString> OpenFile(QWidget*, const editor::FileDialogSetup&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFile(QWidget*, const editor::FileDialogSetup&) override {
        return std::nullopt;
    }
};

// The editor with a macro of every kind of entry, a selected range and the port not set.
std::unique_ptr<editor::TfrmMain> EditorWindow(const QString& data,
                                               common::ScriptedPrompter& prompter,
                                               editor::FileDialogs& dialogs,
                                               editor::ProgramLauncher& launcher) {
    editor::EditorServices services;
    services.prompter = &prompter;
    services.fileDialogs = &dialogs;
    services.launcher = &launcher;
    // The folders are built under the test's temporary data path, so the editor's files land in
    // the QTemporaryDir that the test removes.
    services.folders = editor::BuildEditorFolders(data.toStdString(), true);
    auto w = std::make_unique<editor::TfrmMain>(services, QStringList{});
    w->keypadButtons[4]->click();
    // The list holds a character, a 0 byte, a delay, a beep, an LED command and the raw values
    // 0x85, 0xE9 and 13, so each way the grid draws an entry is measured.
    for (int32_t entry : {int32_t{'A'}, int32_t{0}, editor::MakeDelay(125), editor::MakeBeep(255),
                          editor::kLedFlash, int32_t{0x85}, int32_t{0xE9}, int32_t{13}}) {
        w->AddByte(entry);
    }
    // Key 6's toggle item is triggered from its context menu; keypad button 4 is then clicked
    // again so the grid shows the filled macro.
    w->KeypadButtonRightClick(6, QPoint());
    w->ToggleKeyMenuItem->trigger();
    w->keypadButtons[4]->click();
    w->EditName->setText("Login");
    w->Grid->SetCursorIndex(2);
    // QTableWidgetSelectionRange(0, 2, 0, 3) selects row 0, columns 2 to 3, so highlighted cells
    // are measured next to the cursor cell at index 2.
    w->Grid->setRangeSelected(QTableWidgetSelectionRange(0, 2, 0, 3), true);
    return w;
}

struct LoaderRig {
    // Members are built in declaration order: clock exists before port and hid take it, and device
    // before port takes it, so reordering the fields would hand them unbuilt objects.
    LoaderRig() : device(sim::DeviceConfig{}), port(clock, device), hid(&clock) {}
    common::VirtualClock clock;
    sim::DeviceModel device;
    sim::SimulatedPort port;
    loader::FakeHidBackend hid;
    common::ScriptedPrompter prompter;
};

// An unexposed window returns one entry rather than an empty list, so a window that never showed
// fails the test instead of passing unmeasured.
QStringList Check(QWidget* window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        return {"window not shown"};
    }
    return UnreadableTexts(window);
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    // A fixed style keeps the measured colours independent of the platform's native style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
    // Restoring the style's own palette after each test keeps the dark row's palette from reaching
    // the next test.
    void cleanup() { QApplication::setPalette(QApplication::style()->standardPalette()); }

    void everyTextIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light desktop") << false;
        QTest::newRow("dark desktop") << true;
    }

    void everyTextIsReadable() {
        QFETCH(bool, dark);
        QApplication::setPalette(dark ? DarkPalette() : QApplication::style()->standardPalette());
        QTemporaryDir dir;
        const QString data = dir.path() + "/data/";

        common::ScriptedPrompter prompter;
        NoDialogs dialogs;
        editor::QtProgramLauncher launcher;
        auto editorWindow = EditorWindow(data, prompter, dialogs, launcher);
        QStringList unreadable = Check(editorWindow.get());
        // Widgets on the second tab are measured only while that tab is shown, so the window is
        // checked once per tab.
        editorWindow->TabControlLevel->setCurrentIndex(1);
        unreadable << Check(editorWindow.get());

        // The loader with a file read (green labels), one that failed (red), its status boxes
        // and its log; then its port dialog.
        LoaderRig rig;
        loader::TfrmMain loaderWindow(rig.prompter,
                                      loader::LoaderDevices{rig.port, rig.hid, rig.clock});
        // The temporary ofstream is flushed and closed at the end of this statement, before
        // FormCreate reads the file.
        std::ofstream((dir.path() + "/defs.hex").toStdString()) << "\"00\"\r\n\"01\"\r\n";
        loaderWindow.FormCreate(data.toStdString(), {(dir.path() + "/defs.hex").toStdString()});
        // Forcing the FilePort label red puts the failure colour on screen next to the green ones.
        loaderWindow.SetLabelColor(loader::Label::FilePort, loader::LabelColor::Red);
        loaderWindow.SetBoxText(loader::Box::Bootloader, "Not active");
        loaderWindow.SetBoxText(loader::Box::Nv, "Empty");
        loaderWindow.SetBoxText(loader::Box::FilePort, "COM3");
        loaderWindow.SetBoxText(loader::Box::FilePort2, "Connection type = RS232");
        unreadable << Check(&loaderWindow);
        loader::TfrmPortParams params(loaderWindow.Commands(), rig.prompter, &loaderWindow);
        unreadable << Check(&params);

        // Every window's findings are gathered first, so a failure lists every unreadable text at
        // once.
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join('\n')));
    }

    // The measure itself: the classic navy on the black grid is caught.
    void theClassicNavyIsCaught() {
        QTemporaryDir dir;
        common::ScriptedPrompter prompter;
        NoDialogs dialogs;
        editor::QtProgramLauncher launcher;
        auto w = EditorWindow(dir.path() + "/data/", prompter, dialogs, launcher);
        // With classic colours, the A in cell 0 should read at a ratio starting 1., and the port
        // label's text at 4.0, below the 4.5 limit.
        w->SetClassicColours(true);
        const QStringList unreadable = Check(w.get());
        // Each filter must match exactly one entry: the check reports the fault and does not
        // report it twice.
        QVERIFY2(unreadable.filter("cell 0 \"A\": 1.").size() == 1,
                 qPrintable(unreadable.join('\n')));
        QVERIFY2(unreadable.filter("Port: <not set>\": 4.0").size() == 1,
                 qPrintable(unreadable.join('\n')));
    }
};

}  // namespace ui_common::test

// QTEST_MAIN makes the QApplication the widgets need; the moc include is needed because Q_OBJECT
// is declared in this .cpp.
QTEST_MAIN(ui_common::test::ContrastTest)
#include "contrast_test.moc"
