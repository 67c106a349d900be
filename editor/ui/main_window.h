// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "common/prompter.h"
#include "editor/app/editor_document.h"
#include "editor/app/editor_folders.h"
#include "editor/model/keypad_model.h"
#include "editor/ui/edit_command.h"
#include "editor/ui/file_dialogs.h"
#include "editor/ui/program_launcher.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QTabBar;
class QToolBar;
class QToolButton;
class QUndoStack;

namespace editor {

class KeyboardPicker;
class KeypadKey;
class MacroGrid;
class ManualInputGroup;
class TfrmParameters;

// What the main window works with besides its model: message boxes, file dialogs, other
// programs, the per-user folders and the folder of the editor's own program.
struct EditorServices {
    common::Prompter* prompter = nullptr;
    FileDialogs* fileDialogs = nullptr;
    ProgramLauncher* launcher = nullptr;
    EditorFolders folders;
    QString programFolder;
};

// The editor's document window: keypad, level tabs, macro grid, macro entry controls and the
// file and tool commands. Owns the keypad model for the whole run.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line without the program name; a first argument is a definition
    // file to open.
    TfrmMain(EditorServices services, const QStringList& arguments, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TKeypadClass& Model() { return model_; }
    bool IsChangesPending() const { return document_.ChangesPending(); }
    // The path of the download file of the current definition, or empty.
    const std::string& DownloadPath() const { return document_.DownloadPath(); }
    QString SaveFileName() const { return QString::fromStdString(document_.FileName()); }

    void ChangesPending(bool value);
    void CopyDataToScreen(int gridIndex);
    void CopyKeyParametersToScreen(QToolButton* sender);
    void UpdateKeyboard(TSetModifierKeys mkset);
    // Insert at the grid cursor; true when stored. A refusal shows its message.
    bool AddData(int32_t value);
    bool AddByte(int32_t value);
    void RemoveData(int index);
    int32_t GetModifiers() const { return ModifierState; }
    void UpdatePortPanel();
    // Shows on every key of the keypad whether it holds a macro on the current level, and its
    // name or first characters.
    void ShowKeyFaces();
    KeypadKey* KeypadButton(int key) const;  // the keys, as painted (a "differs" mark too)

    // Commands (toolbar, menus).
    void ToolBtnNewClick();
    void ToolBtnOpenClick();
    bool ToolBtnSaveClick();    // true when the definition was written
    bool ToolBtnSaveAsClick();  // true when the definition was written
    void ToolBtnParametersClick();
    void ToolBtnDownloadClick();
    void ToolButtonTestClick();
    void ToolBtnSetPortClick();
    void ToolButtonKeyLabelsClick();
    void PrintKeyLabelsClick();
    // Writes printable labels of the definition at path; an error text, empty on success.
    QString WriteKeyLabels(const QString& path, double keycapMm);
    void GettingStartedClick();
    void UserManualClick();
    void AboutMenuItemClick();

    // Edit commands (main_window_clipboard.cpp). Cut, Copy and Paste act on what the user last
    // turned to: the current key after a click on the keypad (or with the focus there), else
    // the grid's selection. Their texts in the Edit menu say which.
    enum class ClipTarget { Grid, Key };
    ClipTarget ClipboardTarget() const { return clipTarget_; }
    void SetClipboardTarget(ClipTarget target);
    void CutClick();
    void CopyClick();
    void PasteClick();
    void SelectAllClick();
    void CutMacroClick();
    void CopyMacroClick();
    void PasteMacroClick();
    void CutKeyClick();
    void CopyKeyClick();
    void PasteKeyClick();
    void CopyLevelToOtherClick();
    void SwapWithKeyClick();  // asks for the other key
    void SwapCurrentKeyWith(int other);
    // Readable definitions (main_window_readable.cpp): the text form, a comparison with
    // another definition (marks on the keypad and a list) and the printed definition sheet.
    void ExportAsTextClick();
    void CompareWithClick();
    void PrintDefinitionClick();
    void CompareWith(const QString& path);
    void ClearDifferenceMarks();
    void KeepDifferenceMarksWhileUnchanged();  // clears them once the definition changed
    std::string ShownDefinitionName(bool wholePath) const;
    QRect BesideTheKeypad(const QSize& wanted) const;  // where the comparison's list goes
    QString WriteDefinitionSheet(const QString& path);
    // The View menu's choice, applied and kept in Padwright317.ini.
    void ClassicColoursClick(bool classic);
    void SetClassicColours(bool classic);

    QUndoStack* UndoStack() const { return undoStack_; }

    // Controls, named as the window's design names them.
    QToolBar* ToolBar1 = nullptr;
    QAction* ToolBtnNew = nullptr;
    QAction* ToolBtnOpen = nullptr;
    QAction* ToolBtnSave = nullptr;
    QAction* ToolBtnSaveAs = nullptr;
    QAction* ToolBtnParameters = nullptr;
    QToolButton* ToolBtnHelp = nullptr;
    QAction* ToolButtonKeyLabels = nullptr;
    QAction* OpenKeyLabelsMenuItem = nullptr;
    QAction* PrintKeyLabelsMenuItem = nullptr;
    QAction* ToolBtnSetPort = nullptr;
    QAction* ToolBtnDownload = nullptr;
    QAction* ToolButtonTest = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* GettingStarted = nullptr;
    QAction* UserManual = nullptr;
    QAction* AboutMenuItem = nullptr;
    QAction* mnuExportText = nullptr;
    QAction* mnuCompareWith = nullptr;
    QAction* mnuPrintDefinition = nullptr;
    QDialog* compareDialog = nullptr;  // the differences of the last Compare with..., while open

    QFrame* pnlKeypad = nullptr;
    std::array<QToolButton*, kKeyCount> keypadButtons{};
    QMenu* popmenKeyType = nullptr;
    QAction* ShiftKeyMenuItem = nullptr;
    QAction* ToggleKeyMenuItem = nullptr;

    QTabBar* TabControlLevel = nullptr;
    QLabel* lblMacroHeader = nullptr;
    QLabel* lblSpaceAvailable = nullptr;
    QLabel* lblBytesUsed = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QLineEdit* EditName = nullptr;
    QCheckBox* chkboxAutoRepeat = nullptr;
    MacroGrid* Grid = nullptr;
    QLabel* panelPort = nullptr;
    QMenu* popmenuClearMacro = nullptr;
    QAction* menuitemClearMacro = nullptr;
    QAction* menuitemViewKeysAsText = nullptr;
    QAction* menuitemViewKeysAsHex = nullptr;
    QAction* urnLEDOn1 = nullptr;
    QAction* urnLEDOn2 = nullptr;
    QAction* FlashLED1 = nullptr;

    // Menu bar (main_window_menus.cpp). File holds the toolbar's document commands.
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuUndo = nullptr;  // also on the toolbar; its text names the step
    QAction* mnuRedo = nullptr;
    QAction* mnuCut = nullptr;
    QAction* mnuCopy = nullptr;
    QAction* mnuPaste = nullptr;
    QAction* mnuSelectAll = nullptr;
    QAction* mnuCutMacro = nullptr;
    QAction* mnuCopyMacro = nullptr;
    QAction* mnuPasteMacro = nullptr;
    QAction* mnuCutKey = nullptr;
    QAction* mnuCopyKey = nullptr;
    QAction* mnuPasteKey = nullptr;
    QAction* mnuCopyLevel = nullptr;
    QAction* mnuSwapKey = nullptr;
    QAction* mnuLevel1 = nullptr;
    QAction* mnuLevel2 = nullptr;
    QAction* mnuClassicColours = nullptr;

    KeyboardPicker* picker = nullptr;
    ManualInputGroup* manualInput = nullptr;
    TfrmParameters* frmParameters = nullptr;  // built when Properties is first chosen

    // Handlers that tests drive directly where a real event would open a pop-up menu.
    void KeypadButtonRightClick(int key, const QPoint& globalPos);
    void GridRightClick(const QPoint& globalPos);
    void KeyTypeMenuItemClick(QAction* item, bool checked);

    // The modifier word of the macro entry controls (read by every insert).
    int32_t ModifierState = 0;

protected:
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Layout (main_window_layout.cpp).
    void BuildToolBar();
    QWidget* BuildKeypad();
    QWidget* BuildMacroArea();
    void BuildGridMenu();
    void ConnectEntryControls();

    // Menus and keyboard use (main_window_menus.cpp).
    void BuildMenus();
    bool KeypadKeyPressed(int key, QKeyEvent* e);
    void SelectKey(int key);  // the key becomes current and pressed; the focus stays
    void ShowKeyType(int key);

    // History (main_window_history.cpp): every change of the definition is one step, named
    // by text ("typing" gives "Undo typing"). Edits made inside another belong to it.
    template <class F>
    void Edit(const QString& text, F&& change, EditRun run = EditRun::None);
    void RecordEdit(const TKeypadContent& before, const EditPlace& place, const QString& text,
                    EditRun run);
    void ApplyHistory(const TKeypadChange& change, bool undo, const EditPlace& place);
    EditPlace CurrentPlace() const;
    void ShowPlace(const EditPlace& place);
    // Changes are pending exactly while the definition differs from the one last loaded,
    // saved or begun.
    void UpdateChangesPending();
    void MarkSaved();
    void ResetHistory();

    // Clipboard (main_window_clipboard.cpp).
    std::vector<int32_t> SelectedEntries() const;
    bool PasteEntries(const std::vector<int32_t>& entries, const QString& text);
    void PasteTypedText(const std::string& text);  // text from another program, as if typed
    bool CheckKeyFits(const TKeyDataRec& key, const char* what);
    void ShowClipboardTarget();  // the Edit menu's texts
    void ReplaceCurrentKey(const TKeyDataRec& key, const QString& text);

    // Editing.
    bool InsertKeyEntry(int32_t value, bool pcShiftDown, int32_t modifiers, bool pcCapsLockOn);
    bool FinishInsert(TInsertResult result, int32_t value, int32_t position);
    void KeypadButtonClick(int key);
    void LevelTabChange(int index);
    void ModifierButtonClick(int bit, bool pressed);
    void GridKeyDownShift();
    void GridKeyUpShift();
    void GridCharTyped(uint code);
    void GridDelete();
    void GridBackspace();
    void SetKeypadColour();
    const QIcon& LevelImage(int keyType);  // drawn on first use

    // Documents (main_window_files.cpp).
    bool AskToSave();  // false: the command stops
    bool SaveTo(const QString& path);
    bool SaveDefinitionOnlyTo(const QString& path);  // leaves the download file beside it
    void LoadDefinition(const QString& path);
    void RefreshAfterLoad(const QString& path);
    void ShowAllKeyTypes();
    void SelectKeyAndLevelOne();
    void SetCaption(const QString& fileName);

    // Tools (main_window_tools.cpp).
    void ShowError(const std::string& text);
    QString ProgramPath(const QString& baseName) const;
    void OpenShippedDocument(const QString& relative, const std::string& missingText);
    void ShowNoViewer(const QString& path);
    // Asks where to save a document, writes it with write (which returns an error message or
    // nothing) and opens it in the system's viewer.
    void SaveDocumentAndShow(const FileDialogSetup& setup,
                             const std::function<QString(const QString&)>& write);

    EditorServices services_;
    TKeypadClass model_;
    EditorDocument document_{model_};
    std::array<QIcon, 3> levelImages_;
    QToolButton* keyMenuButton_ = nullptr;  // the keypad button the key-type menu belongs to
    QUndoStack* undoStack_ = nullptr;
    TKeypadContent savedContent_;
    std::optional<TKeypadContent> comparedContent_;  // what the keypad's difference marks are of
    TKeypadContent propertiesBase_;  // the definition before the next Apply of the properties
    int editDepth_ = 0;
    ClipTarget clipTarget_ = ClipTarget::Grid;
};

template <class F>
void TfrmMain::Edit(const QString& text, F&& change, EditRun run) {
    if (editDepth_ > 0) {
        change();
        return;
    }
    const TKeypadContent before = model_.Content();
    const EditPlace place = CurrentPlace();
    ++editDepth_;
    change();
    --editDepth_;
    RecordEdit(before, place, text, run);
}

}  // namespace editor
