// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/app/editor_settings.h"
#include "editor/model/entry_display.h"
#include "editor/model/key_label_text.h"
#include "editor/model/key_translation.h"
#include "editor/model/macro_entry.h"
#include "editor/ui/keyboard_picker.h"
#include "editor/ui/keypad_key.h"
#include "editor/ui/level_images.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/manual_input.h"
#include "editor/ui/pc_caps_lock.h"
#include "editor/ui/typed_key_codes.h"
#include "editor/ui/typed_text.h"
#include "ui_common/light_palette.h"

namespace editor {

namespace {

const QColor kLevel1Colour(166, 202, 240);
const QColor kLevel2Colour(128, 128, 128);
constexpr int kShownEntries = 100;
constexpr size_t kKeyFaceChars = 24;  // more than a key shows; the key elides what is too wide
const QString kNameFullText =
    "A macro name holds " + QString::number(kMacroNameLimit) + " characters at most.";
constexpr int32_t kPcShiftBits = kModPcShiftInGrid | kModLShiftButton;

}  // namespace

TfrmMain::TfrmMain(EditorServices services, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), services_(std::move(services)) {
    ModifierState = 0;
    undoStack_ = new QUndoStack(this);
    setWindowTitle("Padwright317");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    BuildToolBar();
    // Save is enabled exactly while changes are pending, also when a command-line definition
    // could not be loaded.
    ToolBtnSave->setEnabled(false);

    auto* central = new QWidget(this);
    // White, with dark text whatever the desktop theme.
    ui::SetLightBackground(central, Qt::white);
    auto* layout = new QVBoxLayout(central);
    auto* top = new QHBoxLayout();
    top->addWidget(BuildKeypad(), 0, Qt::AlignTop);
    top->addWidget(BuildMacroArea(), 1);
    layout->addLayout(top);

    picker = new KeyboardPicker(central);
    manualInput = new ManualInputGroup(
        *services_.prompter, [this](int value) { return AddByte(value); }, central);
    // Under the delay controls rather than beside them: the window fits a 1024-pixel screen.
    picker->AddBelowDelay(manualInput);
    layout->addWidget(picker);
    setCentralWidget(central);

    BuildGridMenu();
    BuildMenus();
    ConnectEntryControls();
    SetClassicColours(ReadClassicColours(services_.folders.data));

    CopyDataToScreen(0);
    ShowAllKeyTypes();
    ResetHistory();
    if (!arguments.isEmpty()) {
        // Absolute, so that Download and Save As find the file from any folder.
        LoadDefinition(QFileInfo(arguments.first()).absoluteFilePath());
    } else {
        ChangesPending(false);
        SetCaption("untitled.ckd");
    }
    SetKeypadColour();
    UpdatePortPanel();

    adjustSize();
    setFixedSize(size());
    if (QScreen* s = screen()) {
        move(s->availableGeometry().center() - rect().center());
    }
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::ConnectEntryControls() {
    connect(picker, &KeyboardPicker::KeyClicked, this, [this](int tag) {
        AddData(tag == kDelayKeyTag ? MakeDelay(picker->tbDelayValue->value()) : tag);
        Grid->setFocus();
        SetClipboardTarget(ClipTarget::Grid);  // also when the grid had the focus already
    });
    connect(picker, &KeyboardPicker::ModifierClicked, this, &TfrmMain::ModifierButtonClick);
    connect(manualInput, &ManualInputGroup::Inserted, this, [this] { Grid->setFocus(); });

    connect(Grid, &MacroGrid::DeletePressed, this, &TfrmMain::GridDelete);
    connect(Grid, &MacroGrid::BackspacePressed, this, &TfrmMain::GridBackspace);
    connect(Grid, &MacroGrid::ShiftDown, this, &TfrmMain::GridKeyDownShift);
    connect(Grid, &MacroGrid::ShiftUp, this, &TfrmMain::GridKeyUpShift);
    connect(Grid, &MacroGrid::CharTyped, this, &TfrmMain::GridCharTyped);
    connect(Grid, &MacroGrid::RemoveRequested, this, [this] { RemoveData(Grid->CursorIndex()); });
    connect(Grid, &MacroGrid::ContextRequested, this, &TfrmMain::GridRightClick);
    connect(Grid, &MacroGrid::Pointed, this, [this] { SetClipboardTarget(ClipTarget::Grid); });
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (row >= 0 && column >= 0) {
            UpdateKeyboard(model_.GetModifierSet(
                static_cast<uint8_t>(row * MacroGrid::kColumns + column + 1)));
        }
    });

    connect(TabControlLevel, &QTabBar::currentChanged, this, &TfrmMain::LevelTabChange);
    connect(chkboxAutoRepeat, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked != model_.CanAutoRepeat()) {
            Edit("change auto-repeat", [&] { model_.SetCanAutoRepeat(checked); });
        }
        Grid->setFocus();
    });
    // Every edit of the name, typed or pasted, goes into the macro; one name, one step.
    connect(EditName, &QLineEdit::textEdited, this, [this](const QString& text) {
        Edit(
            "rename macro", [&] { model_.SetMacroName(text.toStdString()); }, EditRun::Name);
    });
    connect(EditName, &QLineEdit::returnPressed, this, [this] { Grid->setFocus(); });
    // A character refused at the limit is said to be, not dropped in silence.
    connect(EditName, &QLineEdit::inputRejected, this, [this] {
        if (EditName->text().size() >= kMacroNameLimit) {
            QToolTip::showText(EditName->mapToGlobal(QPoint(0, EditName->height())), kNameFullText,
                               EditName);
        }
    });
}

void TfrmMain::ChangesPending(bool value) {
    if (!value) {
        savedContent_ = model_.Content();  // the definition as it is now counts as saved
    }
    document_.SetChangesPending(value);
    ToolBtnSave->setEnabled(value);
    if (value && !windowTitle().endsWith('*')) {
        setWindowTitle(windowTitle() + "*");
    } else if (!value && windowTitle().endsWith('*')) {
        // Undone back to the saved definition.
        setWindowTitle(windowTitle().chopped(1));
    }
}

void TfrmMain::CopyDataToScreen(int gridIndex) {
    Grid->SetCursorIndex(gridIndex);
    for (int i = 0; i < kShownEntries; ++i) {
        Grid->SetCellText(i, QString::fromStdString(model_.GetDisplayValue(i)));
    }
    UpdateKeyboard(model_.GetModifierSet(static_cast<uint8_t>(gridIndex)));
    lblMacroHeader->setText(
        QString("Macro for Key %1, Level %2").arg(model_.Key() + 1).arg(model_.Level() + 1));
    const int used = model_.CodeCount();
    lblBytesUsed->setText(QString::number(kMacroBudget - used));
    chkboxAutoRepeat->setChecked(model_.CanAutoRepeat());
    Gauge1->setValue(std::clamp(used, 0, kMacroBudget));
    EditName->setText(QString::fromStdString(model_.GetMacroName()));
    ShowKeyFaces();
}

void TfrmMain::ShowKeyFaces() {
    for (int key = 0; key < kKeyCount; ++key) {
        const TMacroData& macro = model_.MacroAt(key, model_.Level());
        const bool holds = macro.Values[0] != kEndOfMacro;
        QString summary;
        if (holds) {
            summary = QString::fromStdString(MacroText(macro, kKeyFaceChars));
            if (summary.isEmpty()) {
                // Only delays, beeps or LED commands: the first of them as the grid names it.
                summary = QString::fromStdString(EntryDisplayText(macro.Values[0], false));
            }
        }
        KeypadButton(key)->SetFace(holds, summary);
    }
}

KeypadKey* TfrmMain::KeypadButton(int key) const {
    return static_cast<KeypadKey*>(keypadButtons[key]);
}

void TfrmMain::CopyKeyParametersToScreen(QToolButton* sender) {
    sender->setIcon(QIcon());
    const int type = model_.Keytype();
    if (type == ktShift || type == ktToggle) {
        sender->setIcon(LevelImage(type));
    }
    static const char* const kTypeNames[] = {"", ", shift level", ", toggle level"};
    sender->setAccessibleName("Key " + sender->text() + (type <= ktToggle ? kTypeNames[type] : ""));
}

const QIcon& TfrmMain::LevelImage(int keyType) {
    // Drawn when a shift or toggle key is first shown, not at every start.
    if (levelImages_[ktShift].isNull()) {
        levelImages_ = MakeLevelImages();
        ShiftKeyMenuItem->setIcon(levelImages_[ktShift]);
        ToggleKeyMenuItem->setIcon(levelImages_[ktToggle]);
    }
    return levelImages_[keyType];
}

void TfrmMain::UpdateKeyboard(TSetModifierKeys mkset) {
    // A button shows pressed while its modifier is in force, so what the next key gets is
    // always what the buttons show.
    const std::pair<QToolButton*, int> buttons[] = {{picker->sbtnLShift, mkLShift},
                                                    {picker->sbtnRShift, mkRShift},
                                                    {picker->sbtnLCtrl, mkLCtrl},
                                                    {picker->sbtnRCtrl, mkRCtrl}};
    for (const auto& [button, member] : buttons) {
        const int bit = 1 << member;
        button->setChecked((mkset & bit) != 0 || (ModifierState & bit) != 0);
    }
}

bool TfrmMain::AddData(int32_t value) {
    // The PC keyboard as it is now: Shift held, Caps Lock where the platform tells it.
    return InsertKeyEntry(value,
                          (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0,
                          ModifierState, PcCapsLockOn());
}

bool TfrmMain::AddByte(int32_t value) {
    bool stored = false;
    Edit("insert byte", [&] {
        int32_t position = Grid->CursorIndex();
        const TInsertResult result = model_.TryInsertByte(position, value);
        stored = FinishInsert(result, value, position);
    });
    return stored;
}

bool TfrmMain::InsertKeyEntry(int32_t value, bool pcShiftDown, int32_t modifiers,
                              bool pcCapsLockOn) {
    const bool command = IsDelayOrBeep(value) || IsCommand(value);
    const QString text = IsDelayOrBeep(value) ? "insert delay"
                         : command            ? "insert LED command"
                                              : "typing";
    bool stored = false;
    Edit(
        text,
        [&] {
            int32_t position = Grid->CursorIndex();
            TInsertKeyState state;
            state.ModifierState = modifiers;
            state.PcShiftDown = pcShiftDown;
            state.PcCapsLockOn = pcCapsLockOn;
            const TInsertResult result = model_.TryInsertKey(position, value, state);
            stored = FinishInsert(result, value, position);
        },
        command ? EditRun::None : EditRun::Typing);
    return stored;
}

bool TfrmMain::FinishInsert(TInsertResult result, int32_t value, int32_t position) {
    if (result != TInsertResult::kInserted && result != TInsertResult::kNoEntry) {
        ShowError(InsertRefusalMessage(result, value));
        return false;
    }
    // One-shot modifiers end with the insert; the Caps Lock button keeps them all.
    if ((ModifierState & kModCapsLockButton) == 0) {
        ModifierState = 0;
    }
    CopyDataToScreen(position);
    return true;
}

void TfrmMain::RemoveData(int index) {
    const QRect sel = Grid->SelectionRect();
    const int width = sel.width();
    Edit("delete", [&] {
        uint8_t p = static_cast<uint8_t>(index);
        for (int row = sel.top(); row <= sel.bottom(); ++row) {
            for (int i = 0; i < width; ++i) {
                model_.RemoveKey(p);
            }
            p = static_cast<uint8_t>(p + MacroGrid::kColumns - width);
        }
        Grid->setCurrentCell(sel.top(), sel.left());
        CopyDataToScreen(index);
    });
}

void TfrmMain::KeypadButtonClick(int key) {
    SelectKey(key);
    CopyDataToScreen(model_.NumOfElements());
    Grid->setFocus();
    // Typing goes on in the grid, but the clipboard commands act on the key just clicked.
    SetClipboardTarget(ClipTarget::Key);
}

void TfrmMain::KeypadButtonRightClick(int key, const QPoint& globalPos) {
    keyMenuButton_ = keypadButtons[key];
    keyMenuButton_->click();
    keyMenuButton_->setChecked(true);
    popmenKeyType->popup(globalPos);
}

void TfrmMain::KeyTypeMenuItemClick(QAction* item, bool checked) {
    QAction* other = item == ShiftKeyMenuItem ? ToggleKeyMenuItem : ShiftKeyMenuItem;
    other->setChecked(false);
    item->setChecked(checked);
    TKeyType type = ktNormal;
    if (checked) {
        type = item == ShiftKeyMenuItem ? ktShift : ktToggle;
    }
    Edit("change key type", [&] { model_.SetKeytype(type); });
    CopyKeyParametersToScreen(keyMenuButton_ ? keyMenuButton_ : keypadButtons[model_.Key()]);
}

void TfrmMain::LevelTabChange(int index) {
    model_.SetLevel(static_cast<uint8_t>(index));
    CopyDataToScreen(model_.NumOfElements());
    SetKeypadColour();
}

void TfrmMain::SetKeypadColour() {
    QPalette p = pnlKeypad->palette();
    p.setColor(QPalette::Window, model_.Level() == 0 ? kLevel1Colour : kLevel2Colour);
    pnlKeypad->setPalette(p);
}

void TfrmMain::GridRightClick(const QPoint& globalPos) {
    menuitemViewKeysAsText->setChecked(!model_.bViewInHex);
    menuitemViewKeysAsHex->setChecked(model_.bViewInHex);
    popmenuClearMacro->popup(globalPos);
}

void TfrmMain::ModifierButtonClick(int bit, bool pressed) {
    if (pressed) {
        ModifierState |= bit;
    } else {
        ModifierState &= ~bit;
    }
}

void TfrmMain::GridKeyDownShift() {
    ModifierState |= kPcShiftBits;
    UpdateKeyboard(0);
}

void TfrmMain::GridKeyUpShift() {
    // Only what the Shift key set ends with it; the other modifier buttons stay in force.
    ModifierState &= ~kPcShiftBits;
    UpdateKeyboard(0);
}

void TfrmMain::GridCharTyped(uint code) {
    if (code > 255) {
        // No byte can carry it, and as an entry value it would read as a command (8364, the
        // euro sign, has the beep bit set): refuse it before the model sees it.
        ShowError(InsertRefusalMessage(TInsertResult::kNoByteForm, static_cast<int32_t>(code)));
        return;
    }
    if (code >= 128) {
        // The character already carries its Shift, so the PC Shift key must not turn it into
        // nothing.
        InsertKeyEntry(static_cast<int32_t>(code), false, ModifierState & ~kPcShiftBits, false);
        return;
    }
    const int keyCode = KeyCodeForTypedChar(static_cast<int>(code));
    if (keyCode > 0) {
        // The character itself tells whether it was typed shifted (with Shift or Caps Lock).
        InsertKeyEntry(keyCode, IsShiftedChar(keyCode, static_cast<int>(code)), ModifierState,
                       false);
    }
}

void TfrmMain::GridDelete() {
    const QRect sel = Grid->SelectionRect();
    RemoveData(sel.top() * MacroGrid::kColumns + sel.left());
}

void TfrmMain::GridBackspace() {
    const QRect sel = Grid->SelectionRect();
    if (sel.width() * sel.height() > 1) {
        // A range goes as with Delete.
        RemoveData(sel.top() * MacroGrid::kColumns + sel.left());
        return;
    }
    const int index = Grid->CursorIndex();
    if (index > 0) {
        RemoveData(index - 1);
    }
}

void TfrmMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    Grid->setFocus();
}

void TfrmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    // The loader and the port setter write Kavlo.ini while the editor stays open; coming back
    // to the editor shows what they left.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        UpdatePortPanel();
    }
}

void TfrmMain::closeEvent(QCloseEvent* e) {
    if (!AskToSave()) {
        e->ignore();
        return;
    }
    e->accept();
}

}  // namespace editor

#include "moc_main_window.cpp"
