// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's document commands: New, Open, Save, Save As and closing. What they do to
// the definition and its files is the document's; the window asks and shows.
#include <QApplication>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include "common/data_folder.h"
#include "editor/files/download_file.h"
#include "editor/ui/main_window.h"

namespace editor {

namespace {

constexpr const char* kCkdFilter =
    "Custom Keyboard Definition (*.ckd)|*.ckd|Definition Text (*.txt)|*.txt";
constexpr const char* kCkdSaveFilter = "Custom Keyboard Definition  Files|*.ckd";

// Shows the hourglass for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

std::string FileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

// Asked before a save of name would replace hex, the download file of the .ckd beside it.
std::string ReplaceDownloadQuestion(const std::string& name, const std::string& hex,
                                    const std::string& ckd) {
    return "\"" + hex + "\" beside it is the download file of \"" + ckd + "\". Saving \"" + name +
           "\" with its download file replaces it, and " + ckd + " no longer matches " + hex +
           ".\n\nReplace " + hex + "?\n\nYes: save " + name + " and replace " + hex +
           ".\nNo: save " + name + " only; " + hex + " stays " + ckd + "'s.\nCancel: save nothing.";
}

}  // namespace

void TfrmMain::SetCaption(const QString& fileName) {
    setWindowTitle("Padwright317 - " + fileName);
}

bool TfrmMain::AskToSave() {
    if (!document_.ChangesPending()) {
        return true;
    }
    switch (services_.prompter->YesNoCancel(
        "Confirm", "Do you wish to save changes to your custom definition?",
        common::MessageIcon::kQuestion)) {
        case common::Answer::kYes:
            // Changes the user chose to keep are never dropped: no save, no going on.
            return ToolBtnSaveClick();
        case common::Answer::kNo:
            return true;
        default:
            return false;
    }
}

void TfrmMain::ShowAllKeyTypes() {
    for (int key = 0; key < kKeyCount; ++key) {
        ShowKeyType(key);
    }
}

void TfrmMain::SelectKeyAndLevelOne() {
    {
        const QSignalBlocker blocker(TabControlLevel);
        TabControlLevel->setCurrentIndex(0);
    }
    model_.SetLevel(0);
    SelectKey(0);
    CopyDataToScreen(model_.NumOfElements());
}

void TfrmMain::ToolBtnNewClick() {
    if (!AskToSave()) {
        return;
    }
    document_.New();
    ResetHistory();
    ShowAllKeyTypes();
    SelectKeyAndLevelOne();
    SetCaption(kUntitled);
    SetKeypadColour();
    UpdatePortPanel();
}

void TfrmMain::ToolBtnOpenClick() {
    if (!AskToSave()) {
        return;
    }
    FileDialogSetup setup{"Open Redefinition File",
                          kCkdFilter,
                          "ckd",
                          QString::fromStdString(services_.folders.macroFiles),
                          {}};
    if (auto path = services_.fileDialogs->OpenFile(this, setup)) {
        LoadDefinition(*path);
    }
    SetKeypadColour();
    UpdatePortPanel();
}

void TfrmMain::LoadDefinition(const QString& path) {
    FileResult result;
    {
        WaitCursor wait;
        result = document_.Open(path.toStdString());
        if (result.status == FileResult::kDone) {
            RefreshAfterLoad(path);
        }
    }
    if (result.status == FileResult::kFailed) {
        ShowError(result.message);
    } else if (!result.warnings.empty()) {
        services_.prompter->Notice("Warning", JoinLines(result.warnings),
                                   common::MessageIcon::kWarning);
    }
}

void TfrmMain::RefreshAfterLoad(const QString& path) {
    SetCaption(QFileInfo(path).fileName());
    ShowAllKeyTypes();
    SelectKeyAndLevelOne();
    ResetHistory();
}

bool TfrmMain::ToolBtnSaveClick() {
    if (!document_.HasName() || document_.LastSaveFailed()) {
        return ToolBtnSaveAsClick();
    }
    return SaveTo(SaveFileName());
}

bool TfrmMain::ToolBtnSaveAsClick() {
    FileDialogSetup setup{"Save Redefinition File", kCkdSaveFilter, "ckd",
                          QString::fromStdString(services_.folders.macroFiles), SaveFileName()};
    auto path = services_.fileDialogs->SaveFile(this, setup);
    if (!path) {
        return false;
    }
    return SaveTo(*path);
}

bool TfrmMain::SaveTo(const QString& path) {
    const std::string owner = EditorDocument::DownloadFileOwner(path.toStdString());
    if (!owner.empty()) {
        // A text form beside the .ckd it was exported from: the download file there is the
        // .ckd's, and the loader's messages send users to it.
        const common::Answer answer = services_.prompter->YesNoCancel(
            "Save",
            ReplaceDownloadQuestion(QFileInfo(path).fileName().toStdString(),
                                    FileNameOf(DownloadPathFor(path.toStdString())),
                                    FileNameOf(owner)),
            common::MessageIcon::kQuestion);
        if (answer == common::Answer::kCancel) {
            return false;
        }
        if (answer == common::Answer::kNo) {
            return SaveDefinitionOnlyTo(path);
        }
    }
    SaveOutcome outcome;
    {
        // The hourglass ends before any message box, which waits for the user.
        WaitCursor wait;
        outcome =
            document_.SaveAs(path.toStdString(), services_.folders.data + common::kKavloIniName);
    }
    if (!outcome.Saved()) {
        ShowError(outcome.definition.message);
        return false;
    }
    SetCaption(QFileInfo(path).fileName());
    MarkSaved();
    if (!outcome.download.Ok()) {
        // The definition itself is saved; only the file for the loader is missing.
        ShowError(outcome.download.message);
        return true;
    }
    if (!outcome.download.warnings.empty()) {
        services_.prompter->Notice("Warning", JoinLines(outcome.download.warnings),
                                   common::MessageIcon::kWarning);
    }
    return true;
}

bool TfrmMain::SaveDefinitionOnlyTo(const QString& path) {
    FileResult result;
    {
        WaitCursor wait;
        result = document_.SaveDefinitionOnly(path.toStdString());
    }
    if (!result.Ok()) {
        ShowError(result.message);
        return false;
    }
    SetCaption(QFileInfo(path).fileName());
    MarkSaved();
    return true;
}

}  // namespace editor
