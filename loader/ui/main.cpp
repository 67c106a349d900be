// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/data_folder.h"
#include "common/program_info.h"
#include "loader/app/command_line.h"
#include "loader/link/hid_hidapi_backend.h"
#include "loader/link/port_interrupt.h"
#include "loader/link/serial_port_posix.h"
#include "loader/ui/about_window.h"
#include "loader/ui/main_window.h"
#include "loader/ui/port_params_dialog.h"
#include "loader/ui/station_window.h"
#include "ui_common/drawn_icon_style.h"
#include "ui_common/qt_prompter.h"

namespace {

// An exception that escapes a handler is shown, and the loader carries on, as a failed
// command would.
class KavloApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            QMessageBox::critical(nullptr, "Kavlo", QString::fromUtf8(e.what()));
        }
        return false;
    }
};

const char* kUsage =
    "Usage: kavlo [FILE]\n"
    "       kavlo --station FILE\n"
    "The Brontel loader's window. With FILE (.hex .ckd .rom .upg or .scn) it opens the file,\n"
    "identifies the device, downloads the file and closes itself when that succeeds.\n"
    "\n"
    "  --station FILE  the production station: flashes FILE into keypad after keypad as they\n"
    "                  are plugged in, with a big PASS or FAIL for each, the counts and, if\n"
    "                  asked, a serial number of its own for each keypad\n"
    "  -h, --help      show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "The port settings are in Kavlo.ini in the data folder; kavlo-cli runs the same commands\n"
    "from a terminal.\n";

}  // namespace

// kavlo [FILE]: the loader's window. With exactly one argument it opens the file, identifies
// the device, downloads and closes itself on success.
int main(int argc, char** argv) {
    if (std::optional<int> code = common::HandleInfoOptions(argc, argv, "kavlo", kUsage)) {
        return *code;
    }
    KavloApplication app(argc, argv);
    ui::UseDrawnIconStyle();
    // Ctrl+C or SIGTERM during a transfer must not leave the port in exclusive mode.
    loader::InstallInterruptHandlers();
    QApplication::setApplicationName("Kavlo");
    try {
        std::vector<std::string> argv8;
        const QStringList arguments = QApplication::arguments();
        for (int i = 1; i < arguments.size(); ++i) {
            argv8.push_back(arguments[i].toStdString());
        }

        common::SystemClock clock;
        loader::PosixSerialPort serialPort;
        loader::HidapiBackend hidBackend;
        ui::QtPrompter prompter;

        loader::TfrmMain frmMain(prompter, {serialPort, hidBackend, clock},
                                 loader::LoaderPaths::InDataFolder(common::DataFolder()));
        prompter.SetParent(&frmMain);
        frmMain.SetAboutMaker([] { return new loader::TfrmAbout(); });
        // Owned by the window, as a child.
        frmMain.SetPortParamsMaker([&frmMain, &prompter] {
            return new loader::TfrmPortParams(frmMain.Commands(), prompter, &frmMain);
        });

        if (!argv8.empty() && argv8.front() == "--station") {
            if (argv8.size() != 2) {
                QMessageBox::critical(nullptr, "Kavlo",
                                      "--station takes one file: kavlo --station FILE");
                return 2;
            }
            // The station alone: no start-up download; the loader's window stays out of sight.
            frmMain.OpenStation(argv8[1])->setWindowModality(Qt::NonModal);
            return app.exec();
        }
        frmMain.FormCreate(loader::ArgumentsFromArgv(argv8));
        frmMain.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Kavlo", QString::fromUtf8(e.what()));
        return 0;
    }
}
