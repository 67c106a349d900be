// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/editor_startup.h"

#include <system_error>

#include "editor/app/editor_folders.h"
#include "editor/app/editor_settings.h"
#include "editor/ui/shipped_files.h"
#include "editor/ui/startup_form.h"

namespace editor {

EditorStartup StartEditor(EditorServices services, const std::string& dataFolder,
                          const QStringList& arguments) {
    common::Prompter& prompter = *services.prompter;
    // Stored into the by-value copy of services before TfrmMain is built from it, so the window
    // receives the folders made here.
    services.folders = BuildEditorFolders(dataFolder, true);
    // Folder errors only warn; start-up continues either way.
    if (!services.folders.errors.empty()) {
        // The editor still works; files go wherever the user picks in the dialogs.
        prompter.Notice("Warning", FolderErrorMessage(services.folders.errors),
                        common::MessageIcon::kWarning);
    }
    ProvideLabelTemplate(services.programFolder,
                         QString::fromStdString(services.folders.keycapLabels));
    const bool hideNotice = ReadHideStartBox(services.folders.data);

    EditorStartup started;
    started.mainWindow = std::make_unique<TfrmMain>(services, arguments);
    // With the notice turned off, started.notice stays null.
    if (hideNotice) {
        return started;
    }
    TfrmMain* main = started.mainWindow.get();
    // Parented to the main window, which owns it. The connection below uses main as its context,
    // so it goes away together with the window.
    started.notice = new TStartupForm(main);
    QObject::connect(started.notice, &TStartupForm::Chosen, main,
                     [main, &prompter, data = services.folders.data](TStartupForm::Choice c) {
                         if (c == TStartupForm::Choice::Read) {
                             main->GettingStartedClick();
                         } else if (c == TStartupForm::Choice::DontShowAgain) {
                             // The folders are built again before the setting is written into the
                             // data folder. A failed write only reports its error; the notice
                             // still closes on the choice.
                             BuildEditorFolders(data, false);
                             try {
                                 WriteHideStartBox(data);
                             } catch (const std::system_error& e) {
                                 prompter.Notice("Error", e.what(), common::MessageIcon::kError);
                             }
                         }
                     });
    return started;
}

}  // namespace editor
