// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's tool commands: properties, port panel, loader, key test, port setting,
// help documents, key labels and About.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "editor/app/editor_settings.h"
#include "editor/ui/about_dialog.h"
#include "editor/ui/main_window.h"
#include "editor/ui/parameters_dialog.h"
#include "editor/ui/shipped_files.h"
#include "ui_common/light_palette.h"

namespace editor {

namespace {

// Green marks a port that is set. Pure red is used only with classic colours.
const QColor kPortSetColour(0, 128, 0);
const QColor kClassicRed(255, 0, 0);

// Our labels are PDF files; the other kinds are kept for labels made elsewhere.
constexpr const char* kKeyCapsFilter =
    "Keycap Labels (*.pdf)|*.pdf|Keycap Documents (*.doc)|*.doc|Keycap Templates (*.bmp)|*.bmp|"
    "All Files (*.*)|*.*";

}  // namespace

// Every error message of the window goes through the prompter with the error icon, which keeps
// message boxes in one place.
void TfrmMain::ShowError(const std::string& text) {
    services_.prompter->Notice("Error", text, common::MessageIcon::kError);
}

// Helper programs are looked up in the program folder under ExecutableName's form of the base
// name.
QString TfrmMain::ProgramPath(const QString& baseName) const {
    return QDir(services_.programFolder).filePath(ExecutableName(baseName));
}

void TfrmMain::UpdatePortPanel() {
    const auto status = ReadPortStatus(services_.folders.data);
    // When the port status can't be read, the panel keeps its previous text and colour.
    if (!status) {
        return;
    }
    panelPort->setText(QString::fromStdString(status->text));
    panelPort->setToolTip(kPortPanelHint);
    QPalette p = panelPort->palette();
    // Pure red is hard to read on the white; the classic colours keep it.
    const QColor red = mnuClassicColours->isChecked() ? kClassicRed : ui::kReadableRed;
    // Any colour other than kGreen is shown in the red chosen above.
    p.setColor(QPalette::WindowText,
               status->colour == PortStatus::Colour::kGreen ? kPortSetColour : red);
    panelPort->setPalette(p);
}

void TfrmMain::ToolBtnParametersClick() {
    if (frmParameters == nullptr) {
        // Built on first use: the window starts sooner without it.
        frmParameters = new TfrmParameters(
            model_,
            [this] {
                // Each Apply records one undo step from propertiesBase_ to the current content and
                // then moves the base forward, so a second Apply in the same session records only
                // its own changes.
                RecordEdit(propertiesBase_, CurrentPlace(), "change properties", EditRun::None);
                propertiesBase_ = model_.Content();
            },
            this);
    }
    // The base is taken before the dialog opens, so the first Apply's step starts from the content
    // the dialog loaded.
    propertiesBase_ = model_.Content();
    frmParameters->Execute();
    // The port panel is refreshed after the dialog closes, whether or not anything was applied.
    UpdatePortPanel();
}

void TfrmMain::ToolBtnDownloadClick() {
    // The save runs only after an OK answer because of the short-circuit. A refused question and a
    // failed save both end the command without downloading.
    if (document_.ChangesPending()) {
        // Offered rather than only told: Save, then the download of what was saved.
        if (services_.prompter->Question(
                "Download",
                "You must save your file before downloading it to the keypad.\n\nSave it now "
                "and download it?",
                common::MessageIcon::kQuestion) != common::Answer::kOk ||
            !ToolBtnSaveClick()) {
            return;
        }
    }
    // With no download path, even after a save, there is no file to hand to the loader.
    if (document_.DownloadPath().empty()) {
        ShowError("Please open a Keypad .CKD file before attempting to download.");
        return;
    }
    // One argument, the path itself: no shell sees it.
    const QString path = QString::fromStdString(document_.DownloadPath());
    // A false from Start is reported as a missing loader.
    if (!services_.launcher->Start(ProgramPath("Kavlo"), {path})) {
        ShowError("Could not find \"" + ExecutableName("Kavlo").toStdString() +
                  "\" loader program.  Make sure it is located in the same directory as this "
                  "application.");
    }
}

void TfrmMain::ToolButtonTestClick() {
    // The testers check a definition against the keypad: hand them the saved one, which is
    // what was downloaded.
    QStringList definition;
    // The saved file is passed only when there is a download path and the saved name is an
    // existing file. Otherwise the tester starts with no definition arguments.
    if (!document_.DownloadPath().empty() && QFileInfo(SaveFileName()).isFile()) {
        definition = {"--definition", SaveFileName()};
    }
    bool started = false;
    QString program = "Tapcheck";
    const int port = ReadConfiguredComPort(services_.folders.data);
    if (model_.OpMode() == kOpModePcKeyboard) {
        started = services_.launcher->Start(ProgramPath(program), definition);
    } else {
        program = "Pyx";
        if (port == 0) {
            started = services_.launcher->Start(ProgramPath(program), definition);
        } else if (port > 0) {
            started = services_.launcher->Start(ProgramPath(program),
                                                QStringList{QString::number(port)} + definition);
        }
    }
    if (started) {
        return;
    }
#ifdef Q_OS_WIN
    ShowError(
        "Could not find the Windows Tapcheck Program.  Make sure it is located in the same "
        "directory as this application.");
#else
    // Off Windows, a negative port, which started nothing, is reported as a bad setting rather
    // than as a missing program.
    if (model_.OpMode() != kOpModePcKeyboard && port < 0) {
        ShowError("The keypad port in Kavlo.ini is not valid (ComPort=" + std::to_string(port) +
                  ").  Use \"Set Port\" to choose it.");
        return;
    }
    ShowError("Could not find the key test program \"" + ExecutableName(program).toStdString() +
              "\".  Make sure it is located in the same directory as this application.");
#endif
}

void TfrmMain::ToolBtnSetPortClick() {
    // The callback is handed to RunAndWait, which calls it while it waits for the program.
    const bool ran = services_.launcher->RunAndWait(ProgramPath("Chanfix"), {}, [this] {
        // Only repaint meanwhile; input waits until the port program has ended.
        repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!ran) {
        ShowError("Could not find \"" + ExecutableName("Chanfix").toStdString() +
                  "\".  Make sure it is located in the same directory as this application.");
    }
    // The panel is read again even when the port program could not be found.
    UpdatePortPanel();
}

void TfrmMain::OpenShippedDocument(const QString& relative, const std::string& missingText) {
    const QString path = FindShippedFile(services_.programFolder, relative);
    // A missing file shows the caller's text. A missing viewer shows the file's path so the user
    // can open it.
    switch (services_.launcher->OpenDocument(path)) {
        case DocumentOpen::kOpened:
            break;
        case DocumentOpen::kMissing:
            ShowError(missingText);
            break;
        case DocumentOpen::kNoViewer:
            ShowNoViewer(path);
            break;
    }
}

void TfrmMain::ShowNoViewer(const QString& path) {
    // The document is there (the labels were just saved): only showing it is up to the user.
    services_.prompter->Notice("Padwright317",
                               "No program to show this document was found.  Install a PDF "
                               "viewer, or open the file yourself:\n" +
                                   QDir::toNativeSeparators(path).toStdString(),
                               common::MessageIcon::kInformation);
}

void TfrmMain::SaveDocumentAndShow(const FileDialogSetup& setup,
                                   const std::function<QString(const QString&)>& write) {
    auto path = services_.fileDialogs->SaveFile(this, setup);
    if (!path) {
        return;
    }
    // The writer returns an empty string on success or an error message. The document is opened
    // only after a successful write.
    const QString error = write(*path);
    if (!error.isEmpty()) {
        ShowError(error.toStdString());
        return;
    }
    // Only a missing viewer is reported here; other open results after a good write show nothing.
    if (services_.launcher->OpenDocument(*path) == DocumentOpen::kNoViewer) {
        ShowNoViewer(*path);
    }
}

void TfrmMain::GettingStartedClick() {
    OpenShippedDocument("Help/Getting Started.pdf",
                        "Could not find \"Getting Started.pdf\" help file.");
}

void TfrmMain::UserManualClick() {
    OpenShippedDocument("Help/Padwright317.pdf", "Could not find \"Padwright317.pdf\" help file.");
}

void TfrmMain::ToolButtonKeyLabelsClick() {
    FileDialogSetup setup{
        "Open", kKeyCapsFilter, {}, QString::fromStdString(services_.folders.keycapLabels), {}};
    auto path = services_.fileDialogs->OpenFile(this, setup);
    if (!path) {
        return;
    }
    switch (services_.launcher->OpenDocument(*path)) {
        case DocumentOpen::kOpened:
            break;
        case DocumentOpen::kMissing:
            ShowError("Could not find \"Create Keycaps.doc\" file.");
            break;
        case DocumentOpen::kNoViewer:
            ShowNoViewer(*path);
            break;
    }
}

void TfrmMain::AboutMenuItemClick() {
    TfrmAbout about(this);
    about.adjustSize();
    // Centres the dialog on the window. With the window at x 100 and 800 wide, and the dialog 400
    // wide, its left edge is 100 + 400 - 200 = 300.
    about.move(x() + width() / 2 - about.width() / 2, y() + height() / 2 - about.height() / 2);
    about.exec();
}

}  // namespace editor
