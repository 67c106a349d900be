// SPDX-License-Identifier: GPL-3.0-or-later
// Building the main window's controls.
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/model/macro_entry.h"
#include "editor/ui/keypad_key.h"
#include "editor/ui/macro_grid.h"
#include "editor/ui/main_window.h"
#include "ui_common/toolbar_images.h"

namespace editor {

namespace {

// Pixel size of every keypad button. It is fixed, so the keypad does not grow with the window.
constexpr int kKeyButtonWidth = 46;
constexpr int kKeyButtonHeight = 36;
// The macro grid is sized to show this many rows of 20 pixels. Further entries scroll.
constexpr int kVisibleGridRows = 7;

}  // namespace

// Actions are added in the order they appear on the toolbar, and all of them are connected to
// their click handlers at the end. undoStack_ must already exist, because the undo and redo
// actions are made from it.
void TfrmMain::BuildToolBar() {
    ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Turns off the toolbar's own context menu, through which a main window lets the user hide
    // toolbars.
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);

    // The menu shows an action's text, the toolbar its icon text.
    auto document = [this](ui::ToolImage icon, const char* text, const char* caption,
                           const QList<QKeySequence>& keys) {
        // Spaces around short captions such as "  New " widen those buttons under their icons.
        QAction* action = ToolBar1->addAction(ui::ToolbarImage(icon), text);
        action->setIconText(caption);
        action->setShortcuts(keys);
        return action;
    };
    ToolBtnNew = document(ui::ToolImage::New, "&New", "  New ", {QKeySequence::New});
    ToolBtnOpen = document(ui::ToolImage::Open, "&Open...", " Open ", {QKeySequence::Open});
    ToolBtnSave = document(ui::ToolImage::Save, "&Save", " Save ", {QKeySequence::Save});
    // Save As has an explicit Ctrl+Shift+S rather than a standard key sequence.
    ToolBtnSaveAs = document(ui::ToolImage::SaveAs, "Save &As...", "Save As",
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)});
    ToolBar1->addSeparator();

    // Undo and redo name the step in their text, and so in the toolbar's tooltips.
    mnuUndo = undoStack_->createUndoAction(this, "&Undo");
    // QUndoStack enables these actions and rewrites their text from its top command. The fixed
    // icon text keeps the toolbar caption short while the menu text changes.
    mnuUndo->setIcon(ui::ToolbarImage(ui::ToolImage::Undo));
    mnuUndo->setIconText("Undo");
    mnuUndo->setShortcuts({QKeySequence::Undo});
    mnuRedo = undoStack_->createRedoAction(this, "&Redo");
    mnuRedo->setIcon(ui::ToolbarImage(ui::ToolImage::Redo));
    mnuRedo->setIconText("Redo");
    // Redo answers both Ctrl+Shift+Z and Ctrl+Y.
    mnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    ToolBar1->addAction(mnuUndo);
    ToolBar1->addAction(mnuRedo);
    ToolBar1->addSeparator();
    ToolBtnParameters =
        ToolBar1->addAction(ui::ToolbarImage(ui::ToolImage::Properties), "Properties");
    // The caption passed to addAction becomes the icon text, and setText then gives the menu form
    // with a mnemonic and an ellipsis.
    ToolBtnParameters->setText("&Properties...");
    ToolBtnParameters->setIconText("Properties");
    ToolBar1->addSeparator();

    // Help is a tool button with an instant popup rather than an action, so a click anywhere on it
    // opens the three-item menu, and it has no triggered handler of its own.
    HelpMenu = new QMenu(this);
    GettingStarted = HelpMenu->addAction("&Getting Started");
    UserManual = HelpMenu->addAction("&User Manual");
    UserManual->setShortcut(QKeySequence::HelpContents);
    AboutMenuItem = HelpMenu->addAction("&About Padwright");
    ToolBtnHelp = new QToolButton(ToolBar1);
    ToolBtnHelp->setText(" Help  ");
    ToolBtnHelp->setIcon(ui::ToolbarImage(ui::ToolImage::Help));
    ToolBtnHelp->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBtnHelp->setPopupMode(QToolButton::InstantPopup);
    ToolBtnHelp->setMenu(HelpMenu);
    ToolBar1->addWidget(ToolBtnHelp);

    ToolButtonKeyLabels =
        ToolBar1->addAction(ui::ToolbarImage(ui::ToolImage::KeyLabels), "Key Labels");
    // The button opens the labels folder; its arrow also offers to print labels.
    auto* labelsMenu = new QMenu(this);
    OpenKeyLabelsMenuItem = labelsMenu->addAction("&Open key labels…");
    PrintKeyLabelsMenuItem = labelsMenu->addAction("&Print key labels…");
    ToolButtonKeyLabels->setMenu(labelsMenu);
    // widgetForAction returns the button the toolbar made for the action. MenuButtonPopup splits
    // it, so the face triggers the action and the arrow opens the menu. If the widget is not a
    // QToolButton, the cast fails and the button keeps its default popup mode.
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(ToolButtonKeyLabels))) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // "Open key labels" in the menu runs the same handler as the button's face.
    connect(OpenKeyLabelsMenuItem, &QAction::triggered, this, &TfrmMain::ToolButtonKeyLabelsClick);
    connect(PrintKeyLabelsMenuItem, &QAction::triggered, this, &TfrmMain::PrintKeyLabelsClick);
    ToolBar1->addSeparator();
    ToolBtnSetPort = ToolBar1->addAction(ui::ToolbarImage(ui::ToolImage::Port), "Set Port");
    ToolBtnDownload = ToolBar1->addAction(ui::ToolbarImage(ui::ToolImage::Download), "Download");
    ToolButtonTest = ToolBar1->addAction(ui::ToolbarImage(ui::ToolImage::Test), "  Test  ");

    connect(ToolBtnNew, &QAction::triggered, this, &TfrmMain::ToolBtnNewClick);
    connect(ToolBtnOpen, &QAction::triggered, this, &TfrmMain::ToolBtnOpenClick);
    connect(ToolBtnSave, &QAction::triggered, this, &TfrmMain::ToolBtnSaveClick);
    connect(ToolBtnSaveAs, &QAction::triggered, this, &TfrmMain::ToolBtnSaveAsClick);
    connect(ToolBtnParameters, &QAction::triggered, this, &TfrmMain::ToolBtnParametersClick);
    connect(GettingStarted, &QAction::triggered, this, &TfrmMain::GettingStartedClick);
    connect(UserManual, &QAction::triggered, this, &TfrmMain::UserManualClick);
    connect(AboutMenuItem, &QAction::triggered, this, &TfrmMain::AboutMenuItemClick);
    connect(ToolButtonKeyLabels, &QAction::triggered, this, &TfrmMain::ToolButtonKeyLabelsClick);
    connect(ToolBtnSetPort, &QAction::triggered, this, &TfrmMain::ToolBtnSetPortClick);
    connect(ToolBtnDownload, &QAction::triggered, this, &TfrmMain::ToolBtnDownloadClick);
    connect(ToolButtonTest, &QAction::triggered, this, &TfrmMain::ToolButtonTestClick);
}

// Builds kKeyCount checkable keys inside a raised frame, each wired to KeypadButtonClick and
// KeypadButtonRightClick with its index. The right-click type menu is built here too.
QWidget* TfrmMain::BuildKeypad() {
    pnlKeypad = new QFrame(this);
    pnlKeypad->setFrameShape(QFrame::Panel);
    pnlKeypad->setFrameShadow(QFrame::Raised);
    pnlKeypad->setAutoFillBackground(true);
    pnlKeypad->setToolTip("Right-click to set Level control");
    auto* grid = new QGridLayout(pnlKeypad);
    grid->setSpacing(4);

    popmenKeyType = new QMenu(this);
    // Both items are checkable; aboutToShow below sets their checks from the selected key's type
    // each time the menu opens.
    ShiftKeyMenuItem = popmenKeyType->addAction(
        "Shift Level -- will cause the keypad to switch levels while held down.");
    ToggleKeyMenuItem = popmenKeyType->addAction(
        "Toggle Level -- will cause the keypad to switch levels after key is released.");
    for (QAction* item : {ShiftKeyMenuItem, ToggleKeyMenuItem}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this,
                [this, item](bool checked) { KeyTypeMenuItemClick(item, checked); });
    }
    // The checks are refreshed before each showing, so a key of neither type shows both items
    // unchecked.
    connect(popmenKeyType, &QMenu::aboutToShow, this, [this] {
        LevelImage(ktShift);  // the items' images, before the menu is first laid out
        ShiftKeyMenuItem->setChecked(model_.Keytype() == ktShift);
        ToggleKeyMenuItem->setChecked(model_.Keytype() == ktToggle);
    });

    // In the exclusive group, checking a key unchecks the one before, so at most one key looks
    // selected.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int key = 0; key < kKeyCount; ++key) {
        // The selected key stands out from the others (KeypadKey paints it).
        auto* button = new KeypadKey(pnlKeypad);
        button->setText(QString::number(key + 1));
        button->setCheckable(true);
        // Only the pressed key takes the focus with Tab; arrows move over the keypad.
        button->setFocusPolicy(key == 0 ? Qt::TabFocus : Qt::NoFocus);
        // Events for every key pass through this window's eventFilter before the button gets them.
        button->installEventFilter(this);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFixedSize(kKeyButtonWidth, kKeyButtonHeight);
        // The key index is kept as the "tag" property, the same number used as the group id and
        // the keypadButtons index.
        button->setProperty("tag", key);
        // With CustomContextMenu the button emits customContextMenuRequested instead of showing a
        // menu, and the lambda maps the button-local position to screen coordinates.
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        group->addButton(button, key);
        // Keys fill rows left to right: with kKeypadColumns at 4, key 5 lands in row 1, column 1.
        grid->addWidget(button, key / kKeypadColumns, key % kKeypadColumns);
        keypadButtons[key] = button;
        connect(button, &QToolButton::clicked, this, [this, key] { KeypadButtonClick(key); });
        connect(button, &QToolButton::customContextMenuRequested, this,
                [this, key, button](const QPoint& pos) {
                    KeypadButtonRightClick(key, button->mapToGlobal(pos));
                });
    }
    // The first key starts checked, and the group keeps every other key unchecked.
    keypadButtons[0]->setChecked(true);
    return pnlKeypad;
}

// A tab bar sits above a single framed page that holds the header, the bytes gauge, the name row,
// the grid and the port line.
QWidget* TfrmMain::BuildMacroArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The tab bar has no pages of its own; its index is the level, as SelectKeyAndLevelOne and
    // ShowPlace set index and model level together.
    TabControlLevel = new QTabBar(area);
    TabControlLevel->addTab("Level 1");
    TabControlLevel->addTab("Level 2");
    // StrongFocus lets the level tabs take focus both by Tab and by click.
    TabControlLevel->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(TabControlLevel);

    auto* page = new QFrame(area);
    page->setFrameShape(QFrame::StyledPanel);
    auto* pageLayout = new QVBoxLayout(page);
    lblMacroHeader = new QLabel(page);
    QFont bold = lblMacroHeader->font();
    bold.setBold(true);
    lblMacroHeader->setFont(bold);
    pageLayout->addWidget(lblMacroHeader);

    auto* bytesRow = new QHBoxLayout();
    lblSpaceAvailable = new QLabel("Bytes available for this macro:", page);
    lblBytesUsed = new QLabel(page);
    lblBytesUsed->setMinimumWidth(30);
    Gauge1 = new QProgressBar(page);
    // The bar is full at kMacroBudget. Its own text is hidden because lblBytesUsed shows the
    // figure.
    Gauge1->setRange(0, kMacroBudget);
    Gauge1->setTextVisible(false);
    Gauge1->setMaximumHeight(14);
    bytesRow->addWidget(lblSpaceAvailable);
    bytesRow->addWidget(lblBytesUsed);
    bytesRow->addWidget(Gauge1, 1);
    pageLayout->addLayout(bytesRow);

    auto* nameRow = new QHBoxLayout();
    EditName = new QLineEdit(page);
    // setMaxLength stops input at the limit, and the tooltip and placeholder state the same
    // figure.
    EditName->setMaxLength(kMacroNameLimit);
    EditName->setToolTip("Enter optional name for key macro.\nAt most " +
                         QString::number(kMacroNameLimit) + " characters.");
    EditName->setPlaceholderText("up to " + QString::number(kMacroNameLimit) + " characters");
    chkboxAutoRepeat = new QCheckBox("- This macro can auto-repeat", page);
    chkboxAutoRepeat->setToolTip("Check this box to make the current macro auto-repeat");
    nameRow->addWidget(new QLabel("Name:", page));
    nameRow->addWidget(EditName, 1);
    nameRow->addWidget(chkboxAutoRepeat);
    pageLayout->addLayout(nameRow);

    Grid = new MacroGrid(page);
    const int frame = 2 * Grid->frameWidth();
    // Width is 53 pixels per grid column, plus the vertical scroll bar's hinted width, plus the
    // frame on both sides. Height is the visible rows times 20, plus the frame. With a frameWidth
    // of 1, frame is 2.
    Grid->setFixedSize(
        MacroGrid::kColumns * 53 + Grid->verticalScrollBar()->sizeHint().width() + frame,
        kVisibleGridRows * 20 + frame);
    pageLayout->addWidget(Grid);

    panelPort = new QLabel("Port: <not set>", page);
    panelPort->setFrameShape(QFrame::Panel);
    panelPort->setFrameShadow(QFrame::Sunken);
    pageLayout->addWidget(panelPort);
    layout->addWidget(page);
    return area;
}

// The grid's right-click menu offers erasing, the ASCII or hex view, and three LED commands.
void TfrmMain::BuildGridMenu() {
    popmenuClearMacro = new QMenu(this);
    menuitemClearMacro = popmenuClearMacro->addAction("Erase all codes for this macro");
    popmenuClearMacro->addSeparator();
    menuitemViewKeysAsText = popmenuClearMacro->addAction("View key codes as ASCII");
    menuitemViewKeysAsHex = popmenuClearMacro->addAction("View key codes as Hex");
    // A QActionGroup is exclusive by default, so ASCII and Hex act as a radio pair, with ASCII
    // checked at the start.
    auto* views = new QActionGroup(this);
    for (QAction* view : {menuitemViewKeysAsText, menuitemViewKeysAsHex}) {
        view->setCheckable(true);
        views->addAction(view);
    }
    menuitemViewKeysAsText->setChecked(true);
    popmenuClearMacro->addSeparator();
    urnLEDOn1 = popmenuClearMacro->addAction("Turn LED Off");
    urnLEDOn2 = popmenuClearMacro->addAction("Turn LED On");
    FlashLED1 = popmenuClearMacro->addAction("Flash LED");

    connect(menuitemClearMacro, &QAction::triggered, this, [this] {
        // Runs under Edit with the name "erase macro". It removes entry 0 until NumOfElements
        // reaches 0, so an empty macro does nothing.
        Edit("erase macro", [this] {
            while (model_.NumOfElements() > 0) {
                RemoveData(0);
            }
        });
    });
    connect(menuitemViewKeysAsText, &QAction::triggered, this, [this] {
        // Changing the view only redraws. The cursor index passed is NumOfElements, just after the
        // last entry.
        model_.bViewInHex = false;
        CopyDataToScreen(model_.NumOfElements());
    });
    connect(menuitemViewKeysAsHex, &QAction::triggered, this, [this] {
        model_.bViewInHex = true;
        CopyDataToScreen(model_.NumOfElements());
    });
    // Each LED item inserts its command value into the macro through AddData.
    const std::pair<QAction*, int32_t> leds[] = {
        {urnLEDOn1, kLedOff}, {urnLEDOn2, kLedOn}, {FlashLED1, kLedFlash}};
    for (const auto& [item, command] : leds) {
        connect(item, &QAction::triggered, this, [this, command] { AddData(command); });
    }
}

}  // namespace editor
