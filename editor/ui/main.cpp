// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <optional>

#include "common/data_folder.h"
#include "common/program_info.h"
#include "editor/ui/editor_startup.h"
#include "editor/ui/file_dialogs.h"
#include "editor/ui/program_launcher.h"
#include "editor/ui/startup_form.h"
#include "ui_common/drawn_icon_style.h"
#include "ui_common/qt_prompter.h"

namespace {

// The help text handed to HandleInfoOptions, which the help option prints before the program
// exits.
const char* kUsage =
    "Usage: padwright317 [DEFINITION.ckd]\n"
    "The Brontel keypad macro editor; opens DEFINITION.ckd when one is given.\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    // This runs before any QApplication exists, so help and version print and end without building
    // a window. A returned value is the exit code to end with.
    if (std::optional<int> code = common::HandleInfoOptions(argc, argv, "padwright317", kUsage)) {
        return *code;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Padwright317");
    ui::UseDrawnIconStyle();

    ui::QtPrompter prompter;
    editor::QtFileDialogs fileDialogs;
    editor::QtProgramLauncher launcher;
    editor::EditorServices services;
    services.prompter = &prompter;
    services.fileDialogs = &fileDialogs;
    services.launcher = &launcher;
    services.programFolder = QCoreApplication::applicationDirPath();

    QStringList arguments = QCoreApplication::arguments();
    // StartEditor gets the command line without the program name, so a first remaining argument is
    // a definition file to open.
    arguments.removeFirst();
    editor::EditorStartup started = editor::StartEditor(services, common::DataFolder(), arguments);
    // The prompter is made before the window because the services handed to StartEditor already
    // need it. Its message boxes take the window as parent only once the window exists.
    prompter.SetParent(started.mainWindow.get());
    started.mainWindow->show();
    // A notice is shown only when startup produced one; it stays null otherwise.
    if (started.notice != nullptr) {
        started.notice->show();
    }
    return app.exec();
}
