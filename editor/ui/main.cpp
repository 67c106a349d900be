#include <QApplication>

#include "common/data_folder.h"
#include "editor/ui/editor_startup.h"
#include "editor/ui/file_dialogs.h"
#include "editor/ui/program_launcher.h"
#include "ui_common/qt_prompter.h"
#include "editor/ui/startup_form.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Padwright317");

    ui::QtPrompter prompter;
    editor::QtFileDialogs fileDialogs;
    editor::QtProgramLauncher launcher;
    editor::EditorServices services;
    services.prompter = &prompter;
    services.fileDialogs = &fileDialogs;
    services.launcher = &launcher;
    services.programFolder = QCoreApplication::applicationDirPath();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    editor::EditorStartup started = editor::StartEditor(services, common::DataFolder(), arguments);
    prompter.SetParent(started.mainWindow.get());
    started.mainWindow->show();
    if (started.notice != nullptr) {
        started.notice->show();
    }
    return app.exec();
}
