// SPDX-License-Identifier: GPL-3.0-or-later
// The loader's window and port dialog, offscreen, under a light and a dark desktop palette:
// every label, button caption and field reads at a contrast of at least 4.5:1.
#include <QApplication>
#include <QStyle>
#include <QTest>
#include <fstream>

#include "common/clock.h"
#include "common/prompter.h"
#include "loader/ui/about_window.h"
#include "loader/ui/main_window.h"
#include "loader/ui/port_params_dialog.h"
#include "sim/device_model.h"
#include "sim/simulated_port.h"
#include "tests/support/base/temp_folder.h"
#include "tests/support/common_fakes/scripted_prompter.h"
#include "tests/support/link_fakes/hid_fake_backend.h"
#include "tests/support/qt/qt_test.h"
#include "tests/support/qt/text_contrast.h"

namespace loader {

class ContrastTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsReadable() {
        for (bool dark : {false, true}) {
            QApplication::setPalette(dark ? ui::test::DarkDesktopPalette()
                                          : QApplication::style()->standardPalette());
            testsupport::TempFolder dir;
            common::VirtualClock clock;
            sim::DeviceModel device{sim::DeviceConfig{}};
            sim::SimulatedPort port(clock, device);
            testsupport::FakeHidBackend hid(&clock);
            testsupport::ScriptedPrompter prompter;

            // A file read (green labels), a port that failed (red), status boxes, the log.
            TfrmMain main(prompter, LoaderDevices{port, hid, clock},
                          LoaderPaths::InDataFolder(dir.File("")));
            const std::string hex = dir.File("defs.hex");
            std::ofstream(hex) << "\"00\"\r\n\"01\"\r\n";
            main.FormCreate({hex});
            TargetPanel& panel = main.Commands().Panel();
            panel.Color(Label::kFilePort) = LabelColor::kRed;
            panel.Text(Box::kBootloader) = "Not active";
            panel.Text(Box::kNv) = "Empty";
            panel.Text(Box::kFilePort) = "Port = COM3  (9600 baud)";
            panel.Text(Box::kFilePort2) = "Connection type = RS232";
            main.ShowPanel(panel);
            QStringList unreadable = ui::test::UnreadableTextsShown(&main);
            TfrmPortParams params(main.Commands(), prompter, &main);
            unreadable << ui::test::UnreadableTextsShown(&params);
            QVERIFY2(unreadable.isEmpty(),
                     qPrintable((dark ? "dark: " : "light: ") + unreadable.join('\n')));
        }
    }
};

}  // namespace loader

BRONTEL_QT_TEST(loader::ContrastTest);
#include "contrast_test.moc"
