// The main window's tool commands: properties, port panel, loader, key test, port setting,
// help documents, key labels and About.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>

#include "editor/app/editor_settings.h"
#include "editor/ui/about_dialog.h"
#include "editor/ui/main_window.h"
#include "editor/ui/parameters_dialog.h"

namespace editor {

namespace {

const QColor kPortSetColour(0, 128, 0);
const QColor kPortNotSetColour(255, 0, 0);

constexpr const char* kKeyCapsFilter =
    "Keycap Documents (*.doc)|*.doc|Keycap Templates (*.bmp)|*.bmp|All Files (*.*)|*.*";

}  // namespace

void TfrmMain::ShowError(const std::string& text) {
    services_.prompter->Notice("Error", text, common::MessageIcon::Error);
}

QString TfrmMain::ProgramPath(const QString& baseName) const {
    return QDir(services_.programFolder).filePath(ExecutableName(baseName));
}

void TfrmMain::UpdatePortPanel() {
    const auto status = ReadPortStatus(services_.folders.data);
    if (!status) {
        return;
    }
    panelPort->setText(QString::fromStdString(status->text));
    panelPort->setToolTip(kPortPanelHint);
    QPalette p = panelPort->palette();
    p.setColor(QPalette::WindowText,
               status->colour == PortStatus::Colour::Green ? kPortSetColour : kPortNotSetColour);
    panelPort->setPalette(p);
}

void TfrmMain::ToolBtnParametersClick() {
    frmParameters->Execute();
    UpdatePortPanel();
}

void TfrmMain::ToolBtnDownloadClick() {
    if (document_.ChangesPending()) {
        ShowError("You must save your file before downloading it to the keypad.");
        return;
    }
    if (document_.DownloadPath().empty()) {
        ShowError("Please open a Keypad .CKD file before attempting to download.");
        return;
    }
    // One argument, the path itself: no shell sees it.
    const QString path = QString::fromStdString(document_.DownloadPath());
    if (!services_.launcher->Start(ProgramPath("Kavlo"), {path})) {
        ShowError("Could not find \"" + ExecutableName("Kavlo").toStdString() +
                  "\" loader program.  Make sure it is located in the same directory as this "
                  "application.");
    }
}

void TfrmMain::ToolButtonTestClick() {
    bool started = false;
    if (model_.OpMode() == kOpModePcKeyboard) {
        started = services_.launcher->Start(ProgramPath("Tapcheck"), {});
    } else {
        const int port = ReadConfiguredComPort(services_.folders.data);
        if (port == 0) {
            started = services_.launcher->Start(ProgramPath("Pyx"), {});
        } else if (port > 0) {
            started = services_.launcher->Start(ProgramPath("Pyx"), {QString::number(port)});
        }
    }
    if (!started) {
        ShowError(
            "Could not find the Windows Tapcheck Program.  Make sure it is located in the same "
            "directory as this application.");
    }
}

void TfrmMain::ToolBtnSetPortClick() {
    const bool ran = services_.launcher->RunAndWait(ProgramPath("Chanfix"), {}, [this] {
        // Only repaint meanwhile; input waits until the port program has ended.
        repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (!ran) {
        ShowError("Could not find \"" + ExecutableName("Chanfix").toStdString() +
                  "\".  Make sure it is located in the same directory as this application.");
    }
    UpdatePortPanel();
}

void TfrmMain::GettingStartedClick() {
    const QString path = QDir(services_.programFolder).filePath("Help/Getting Started.pdf");
    if (!services_.launcher->OpenDocument(path)) {
        ShowError("Could not find \"Getting Started.pdf\" help file.");
    }
}

void TfrmMain::UserManualClick() {
    const QString path = QDir(services_.programFolder).filePath("Help/Padwright317.pdf");
    if (!services_.launcher->OpenDocument(path)) {
        ShowError("Could not find \"Padwright317.pdf\" help file.");
    }
}

void TfrmMain::ToolButtonKeyLabelsClick() {
    FileDialogSetup setup{
        "Open", kKeyCapsFilter, {}, QString::fromStdString(services_.folders.keycapLabels), {}};
    auto path = services_.fileDialogs->OpenFile(this, setup);
    if (path && !services_.launcher->OpenDocument(*path)) {
        ShowError("Could not find \"Create Keycaps.doc\" file.");
    }
}

void TfrmMain::AboutMenuItemClick() {
    TfrmAbout about(this);
    about.adjustSize();
    about.move(x() + width() / 2 - about.width() / 2, y() + height() / 2 - about.height() / 2);
    about.exec();
}

}  // namespace editor
