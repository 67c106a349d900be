// The main window's document commands: New, Open, Save, Save As and closing.
#include <QApplication>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <optional>

#include "common/data_folder.h"
#include "editor/files/definition_file.h"
#include "editor/files/download_file.h"
#include "editor/ui/main_window.h"

namespace editor {

namespace {

constexpr const char* kUntitled = "untitled.ckd";
constexpr const char* kCkdFilter = "Custom Keyboard Definition (*.ckd)|*.ckd";
constexpr const char* kCkdSaveFilter = "Custom Keyboard Definition  Files|*.ckd";

// Shows the hourglass for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// A name ending in "hex" is its own download file (the last three characters become "hex").
bool IsOwnDownloadFile(const QString& path) {
#ifdef Q_OS_WIN
    return path.endsWith("hex", Qt::CaseInsensitive);
#else
    return path.endsWith("hex");
#endif
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

}  // namespace

void TfrmMain::SetCaption(const QString& fileName) {
    setWindowTitle("Padwright317 - " + fileName);
}

bool TfrmMain::AskToSave() {
    if (!changesPending_) {
        return true;
    }
    switch (services_.prompter->YesNoCancel(
        "Confirm", "Do you wish to save changes to your custom definition?",
        common::MessageIcon::Question)) {
        case common::Answer::Yes:
            // Changes the user chose to keep are never dropped: no save, no going on.
            return ToolBtnSaveClick();
        case common::Answer::No:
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
    model_.Initialize();
    ResetHistory();
    ShowAllKeyTypes();
    SelectKeyAndLevelOne();
    SetCaption(kUntitled);
    saveFileName_ = kUntitled;
    downloadPath_.clear();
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
        result = LoadDefinitionFile(model_, path.toStdString());
        if (result.status == FileResult::Done) {
            RefreshAfterLoad(path);
            // The download path follows the definition shown, so it changes only with it.
            downloadPath_ = Quoted(DownloadPathFor(path.toStdString()));
        }
    }
    if (result.status == FileResult::Failed) {
        ShowError(result.message);
    } else if (!result.warnings.empty()) {
        services_.prompter->Notice("Warning", JoinLines(result.warnings),
                                   common::MessageIcon::Warning);
    }
}

void TfrmMain::RefreshAfterLoad(const QString& path) {
    SetCaption(QFileInfo(path).fileName());
    ShowAllKeyTypes();
    SelectKeyAndLevelOne();
    ResetHistory();
    saveFileName_ = path;
}

bool TfrmMain::ToolBtnSaveClick() {
    if (saveFileName_.isEmpty() || saveFileName_.compare(kUntitled, Qt::CaseInsensitive) == 0) {
        return ToolBtnSaveAsClick();
    }
    return SaveTo(saveFileName_);
}

bool TfrmMain::ToolBtnSaveAsClick() {
    FileDialogSetup setup{"Save Redefinition File", kCkdSaveFilter, "ckd",
                          QString::fromStdString(services_.folders.macroFiles), saveFileName_};
    auto path = services_.fileDialogs->SaveFile(this, setup);
    if (!path) {
        return false;
    }
    saveFileName_ = *path;
    return SaveTo(*path);
}

bool TfrmMain::SaveTo(const QString& path) {
    if (IsOwnDownloadFile(path)) {
        // The download file would be written over the definition just saved.
        ShowError("Cannot save \"" + QFileInfo(path).fileName().toStdString() +
                  "\": its download file would have the same name and replace it. Save the "
                  "definition under a name ending in .ckd.");
        return false;
    }
    // The hourglass ends before any message box, which waits for the user.
    std::optional<WaitCursor> wait(std::in_place);
    const std::string ckd = path.toStdString();
    FileResult saved = SaveDefinitionFile(model_, ckd);
    if (!saved.Ok()) {
        wait.reset();
        ShowError(saved.message);
        return false;
    }
    SetCaption(QFileInfo(path).fileName());
    MarkSaved();

    const std::string hex = DownloadPathFor(ckd);
    FileResult exported =
        ExportDownloadFile(model_, hex, services_.folders.data + common::kKavloIniName);
    wait.reset();
    if (!exported.Ok()) {
        // The definition itself is saved; only the file for the loader is missing, so
        // Download must not hand on an older file that no longer matches it.
        downloadPath_.clear();
        ShowError(exported.message);
        return true;
    }
    downloadPath_ = Quoted(hex);
    if (!exported.warnings.empty()) {
        services_.prompter->Notice("Warning", JoinLines(exported.warnings),
                                   common::MessageIcon::Warning);
    }
    return true;
}

}  // namespace editor
