// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdint>

#include "loader/ui/about_window.h"
#include "loader/ui/input_discard.h"
#include "loader/ui/port_params_dialog.h"
#include "loader/ui/station_window.h"
#include "loader/ui/window_style.h"
#include "ui_common/light_palette.h"

namespace loader {

namespace {
const char* kCaption = "Kavlo  -  Quorvel Downloader -  v6.40";
const char* kCaptionPackage = "   (Package:317)";

// Log text is 8-bit: UTF-8 as this platform writes it, or Latin-1 from older files (a title
// line of an upgrade file, say), which would otherwise show as replacement characters.
QString LogText(const std::string& text) {
    // If decoding as UTF-8 produced replacement characters that the bytes did not already hold in
    // encoded form, the text was not valid UTF-8. It is then read as Latin-1, where each byte
    // becomes one character. For example, a lone byte 0xE9 decodes to a replacement character as
    // UTF-8 but to "é" as Latin-1.
    QString utf8 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (utf8.contains(QChar::ReplacementCharacter) &&
        text.find("\xEF\xBF\xBD") == std::string::npos) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    return utf8;
}

}  // namespace

// commands_ takes this window as the target of its panel, log and progress calls, together with
// the prompter, the devices and the paths.
TfrmMain::TfrmMain(common::Prompter& prompter, LoaderDevices devices, LoaderPaths paths,
                   QWidget* parent)
    : QMainWindow(parent),
      devices_(devices),
      commands_(*this, prompter, devices, std::move(paths)) {
    setObjectName("frmMain");
    // A dialog-like frame without system menu, minimise, maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(kCaption);
    SetWhiteBackground(this);

    BuildToolBar();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(10, 10, 9, 11);
    layout->setSpacing(12);
    layout->addWidget(BuildTargetBox());
    layout->addWidget(BuildProgressBox());
    setCentralWidget(central);

    TimerAbout = MakeTimer("TimerAbout", &TfrmMain::TimerAboutTimer);
    TimerStartup = MakeTimer("TimerStartup", &TfrmMain::TimerStartupTimer);
    TimerAutoDownload = MakeTimer("TimerAutoDownload", &TfrmMain::TimerAutoDownloadTimer);
    // ShowPanel indexes every entry of boxes_, labels_ and buttons_, so it can only run after
    // BuildToolBar and BuildTargetBox have filled them.
    ShowPanel(commands_.Panel());
}

// A window destroyed while busy still holds the wait cursor pushed by SetBusy, so the destructor
// pops it here.
TfrmMain::~TfrmMain() {
    if (busy_) {
        QApplication::restoreOverrideCursor();
    }
}

QTimer* TfrmMain::MakeTimer(const char* name, void (TfrmMain::*handler)()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    // Each timer fires its handler once per start call.
    timer->setSingleShot(true);
    // A coarse timer may fire 5 % late: 50 ms more before the start-up identification.
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, handler);
    return timer;
}

// The hint always becomes the status tip. It becomes a tooltip as well only when showHint is set,
// so Open and Exit show nothing on hover.
QToolButton* TfrmMain::AddToolButton(const char* name, const QString& caption, const QString& hint,
                                     bool showHint, ui::ToolImage icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(ui::ToolbarImage(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(62, 36);
    button->setAutoRaise(true);
    button->setStatusTip(hint);
    if (showHint) {
        button->setToolTip(hint);
    }
    return button;
}

void TfrmMain::BuildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, bar);
    // A fixed 35-pixel blank widget, rather than a separator line, spaces the button groups.
    auto separator = [bar, this] {
        auto* gap = new QWidget(this);
        gap->setFixedWidth(35);
        bar->addWidget(gap);
    };

    // Returns a reference into buttons_, indexed by the enumerator's value, so a slot can be
    // filled by assignment.
    auto button = [this](ToolButton b) -> QToolButton*& { return buttons_[static_cast<int>(b)]; };
    button(ToolButton::kOpen) = AddToolButton(
        "btnOpen", "&Open File", "Open User EE file or ROM file", false, ui::ToolImage::Open);
    button(ToolButton::kDownload) = AddToolButton(
        "btnDownload", "&Download", "Download open file to Brontel", true, ui::ToolImage::Download);
    button(ToolButton::kPort) = AddToolButton(
        "btnPort", "Port Setup", "Change port settings / Ping Brontel", true, ui::ToolImage::Port);
    button(ToolButton::kEraseRom) = AddToolButton(
        "btnEraseRom", "Erase ROM", "Return Brontel ROM to factory defaults - Requires v4+", true,
        ui::ToolImage::EraseRom);
    button(ToolButton::kEraseNv) = AddToolButton(
        "btnEraseNv", "Erase User", "Erase custom key defintions (2-finger reset) - Requires v4+",
        true, ui::ToolImage::EraseUser);
    button(ToolButton::kExit) =
        AddToolButton("btnExit", "Exit", "Close Kavlo", false, ui::ToolImage::Exit);

    bar->addWidget(button(ToolButton::kOpen));
    bar->addWidget(button(ToolButton::kDownload));
    separator();
    bar->addWidget(button(ToolButton::kPort));
    separator();
    bar->addWidget(button(ToolButton::kEraseRom));
    bar->addWidget(button(ToolButton::kEraseNv));
    separator();
    bar->addWidget(button(ToolButton::kExit));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    mnuPortSettings = PopupMenu1->addAction("Port &Settings");
    mnuPortSettings->setObjectName("mnuPortSettings");
    mnuPingBrontel = PopupMenu1->addAction("Ping &Brontel");
    mnuPingBrontel->setObjectName("mnuPingBrontel");
    mnuStation = PopupMenu1->addAction("Production s&tation...");
    mnuStation->setObjectName("mnuStation");
    // The Port button gets no click handler of its own. InstantPopup opens this menu on a press,
    // and the menu's three actions carry the commands.
    button(ToolButton::kPort)->setMenu(PopupMenu1);
    button(ToolButton::kPort)->setPopupMode(QToolButton::InstantPopup);

    connect(button(ToolButton::kOpen), &QToolButton::clicked, this, &TfrmMain::btnOpenClick);
    connect(button(ToolButton::kDownload), &QToolButton::clicked, this,
            &TfrmMain::btnDownloadClick);
    connect(button(ToolButton::kEraseRom), &QToolButton::clicked, this,
            &TfrmMain::btnEraseRomClick);
    connect(button(ToolButton::kEraseNv), &QToolButton::clicked, this, &TfrmMain::btnEraseNvClick);
    connect(button(ToolButton::kExit), &QToolButton::clicked, this, &TfrmMain::btnExitClick);
    connect(mnuPortSettings, &QAction::triggered, this, &TfrmMain::mnuPortSettingsClick);
    connect(mnuPingBrontel, &QAction::triggered, this, &TfrmMain::mnuPingBrontelClick);
    connect(mnuStation, &QAction::triggered, this, &TfrmMain::mnuStationClick);
}

// The boxes are read-only displays. ClickFocus keeps Tab from stopping on them but still lets a
// click focus one to select its text.
QLineEdit* TfrmMain::MakeEdit(const char* name, bool skyBlue) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    SetBoxColor(edit, skyBlue ? kSkyBlue : QColor(Qt::white));
    return edit;
}

QLabel* TfrmMain::MakeLabel(const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    return label;
}

QWidget* TfrmMain::BuildTargetBox() {
    auto* box = new QGroupBox(" Target ", this);
    box->setObjectName("gboxFile");
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(4);

    // Like button in BuildToolBar, these return references into labels_ and boxes_, so each slot
    // can be filled by assignment.
    auto label = [this](Label l) -> QLabel*& { return labels_[static_cast<int>(l)]; };
    auto edit = [this](Box b) -> QLineEdit*& { return boxes_[static_cast<int>(b)]; };
    label(Label::kFileName) = MakeLabel("lblFilename", "File Name:");
    label(Label::kFileType) = MakeLabel("lblFileType", "File Type:");
    label(Label::kFilePort) = MakeLabel("lblFilePort", "COM Port:");
    label(Label::kBrontel) = MakeLabel("lblBrontel", "Brontel:");
    edit(Box::kFileName) = MakeEdit("edFileName", false);
    edit(Box::kFileType) = MakeEdit("edFileType", true);
    edit(Box::kFilePort) = MakeEdit("edFilePort", false);
    edit(Box::kFilePort2) = MakeEdit("edFilePort2", true);
    edit(Box::kBrontel) = MakeEdit("edBrontel", true);
    edit(Box::kFirmware) = MakeEdit("edFirmware", true);
    edit(Box::kBrontel2) = MakeEdit("edBrontel2", true);
    edit(Box::kFirmware)->setFixedWidth(34);
    edit(Box::kFirmware)->setAlignment(Qt::AlignCenter);

    // Columns: label | left box | firmware box | right box.
    grid->addWidget(label(Label::kFileName), 0, 0);
    // The name and type boxes span columns 1 to 3. The port row splits into a box over columns 1
    // and 2 plus the right box. The Brontel row has one widget per column, with the 34-pixel
    // firmware box in column 2.
    grid->addWidget(edit(Box::kFileName), 0, 1, 1, 3);
    grid->addWidget(label(Label::kFileType), 1, 0);
    grid->addWidget(edit(Box::kFileType), 1, 1, 1, 3);
    grid->addWidget(label(Label::kFilePort), 2, 0);
    grid->addWidget(edit(Box::kFilePort), 2, 1, 1, 2);
    grid->addWidget(edit(Box::kFilePort2), 2, 3);
    grid->addWidget(label(Label::kBrontel), 3, 0);
    grid->addWidget(edit(Box::kBrontel), 3, 1);
    grid->addWidget(edit(Box::kFirmware), 3, 2);
    grid->addWidget(edit(Box::kBrontel2), 3, 3);
    // Extra width goes to the left and right boxes in the ratio 189 to 217; the firmware column
    // gets none.
    grid->setColumnStretch(1, 189);
    grid->setColumnStretch(3, 217);
    for (Box b : {Box::kBrontel, Box::kFirmware, Box::kBrontel2}) {
        QFont f = edit(b)->font();
        f.setPointSize(8);
        edit(b)->setFont(f);
    }

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bevelLayout_ = new QGridLayout(Bevel1);
    bevelLayout_->setContentsMargins(3, 6, 5, 6);
    lblFamily = MakeLabel("lblFamily", "Family:");
    lblBootloader = MakeLabel("lblBootloader", "Bootloader: ");
    lblUserMemory = MakeLabel("lblUserMemory", "User Memory: ");
    lblRomMemory = MakeLabel("lblRomMemory", "ROM Memory: ");
    QFont statusFont(StatusFont());
    // Each status box is stored in boxes_ through edit, so ShowPanel sets its text along with the
    // other boxes.
    for (auto [box, name] : {std::pair{Box::kModelNumber, "edModelNumber"},
                             std::pair{Box::kBootloader, "edBootloader"},
                             std::pair{Box::kNv, "edNV"}, std::pair{Box::kRom, "edROM"}}) {
        QLineEdit* status = MakeEdit(name, true);
        status->setFont(statusFont);
        QPalette p = status->palette();
        // Grey, dark enough to read on the sky blue.
        p.setColor(QPalette::Text, ui::kQuietText);
        status->setPalette(p);
        edit(box) = status;
    }
    // As designed: family and user memory on the first row, bootloader and ROM below.
    PlaceStatusRow(0, lblFamily, Box::kModelNumber, lblUserMemory, Box::kNv);
    PlaceStatusRow(1, lblBootloader, Box::kBootloader, lblRomMemory, Box::kRom);
    // Column 2 is an empty gap of at least 14 pixels between the left and right pairs. The box
    // columns 1 and 4 share extra width 145 to 103.
    bevelLayout_->setColumnMinimumWidth(2, 14);
    bevelLayout_->setColumnStretch(1, 145);
    bevelLayout_->setColumnStretch(4, 103);
    // The bevel sits under the boxes across columns 1 to 3, leaving the label column empty beside
    // it.
    grid->addWidget(Bevel1, 4, 1, 1, 3);
    return box;
}

QWidget* TfrmMain::BuildProgressBox() {
    auto* box = new QGroupBox(" Progress ", this);
    box->setObjectName("gboxProgress");
    auto* grid = new QGridLayout(box);

    memoProgress = new QPlainTextEdit(this);
    memoProgress->setObjectName("memoProgress");
    memoProgress->setReadOnly(true);
    memoProgress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoProgress->setFont(LogFont());
    memoProgress->setMinimumSize(410, 160);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // The bar starts disabled, with range 0 to 1 at 0, so it shows empty until ShowProgress gives
    // it a range.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setEnabled(false);
    lblTime = new QLabel(this);
    lblTime->setObjectName("lblTime");
    lblTime->setToolTip("Time taken so far, and the time left by the estimate");

    // Clear and Save are built hidden. They stand 40 pixels down in a side column left of the log,
    // and their clicks go to ClearLogAndBar and CompareUserImages.
    btnClear = new QPushButton("Clear", this);
    btnClear->setObjectName("btnClear");
    btnClear->setVisible(false);
    Button1 = new QPushButton("Save", this);
    Button1->setObjectName("Button1");
    Button1->setVisible(false);
    connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmMain::Button1Click);

    auto* side = new QVBoxLayout;
    side->addSpacing(40);
    side->addWidget(btnClear);
    side->addWidget(Button1);
    side->addStretch();
    grid->addLayout(side, 0, 0);
    grid->setColumnMinimumWidth(0, 41);
    grid->addWidget(memoProgress, 0, 1);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(ProgressBar1, 1);
    barRow->addWidget(lblTime);
    grid->addLayout(barRow, 1, 1);
    return box;
}

void TfrmMain::PlaceStatusRow(int row, QLabel* leftLabel, Box leftBox, QLabel* rightLabel,
                              Box rightBox) {
    // Column 0 holds the left label, column 1 its box, column 3 the right label and column 4 its
    // box.
    bevelLayout_->addWidget(leftLabel, row, 0);
    bevelLayout_->addWidget(boxes_[static_cast<int>(leftBox)], row, 1);
    bevelLayout_->addWidget(rightLabel, row, 3);
    bevelLayout_->addWidget(boxes_[static_cast<int>(rightBox)], row, 4);
}

// This runs only from FormCreate. The station-only start never calls FormCreate, so its hidden
// main window keeps the two-row layout. Margins of 18 instead of 6 pixels take up the height left
// by the hidden row.
void TfrmMain::ArrangeStatusPanel() {
    lblFamily->hide();
    boxes_[static_cast<int>(Box::kModelNumber)]->hide();
    lblRomMemory->hide();
    boxes_[static_cast<int>(Box::kRom)]->hide();
    // The bootloader and user memory boxes stand on one row in the middle of the frame.
    PlaceStatusRow(0, lblBootloader, Box::kBootloader, lblUserMemory, Box::kNv);
    PlaceStatusRow(1, lblFamily, Box::kModelNumber, lblRomMemory, Box::kRom);
    bevelLayout_->setContentsMargins(3, 18, 5, 18);
}

void TfrmMain::FormCreate(const std::vector<std::string>& args) {
    setWindowTitle(windowTitle() + kCaptionPackage);
    ArrangeStatusPanel();
    adjustSize();
    // adjustSize first lays out the rearranged panel. The window is then fixed at no less than 499
    // by 491 pixels and centred.
    setFixedSize(sizeHint().expandedTo(QSize(499, 491)));
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // When the command line opened a file, the splash appears at 250 ms and identification starts
    // at 1000 ms. Both timers count from here but fire only once main has reached exec.
    if (commands_.OpenCommandLine(args)) {
        TimerAbout->start(250);
        TimerStartup->start(1000);
    }
}

void TfrmMain::btnOpenClick() {
    // The dialog is passed as a callback, so commands_ decides whether to ask and from which
    // folder.
    commands_.OpenFile([this](const std::string& folder) { return ChooseDeviceFile(folder); });
}

void TfrmMain::btnDownloadClick() {
    // The result says whether the loader should close, which it does after a successful
    // command-line download. The close still passes through closeEvent.
    if (commands_.Download().closeLoader) {
        close();
    }
}

void TfrmMain::btnEraseRomClick() {
    commands_.EraseRom();
}

void TfrmMain::btnEraseNvClick() {
    commands_.EraseUser();
}

void TfrmMain::btnExitClick() {
    close();
}

void TfrmMain::btnClearClick() {
    commands_.ClearLogAndBar();
}

void TfrmMain::Button1Click() {
    commands_.CompareUserImages();
}

void TfrmMain::mnuPingBrontelClick() {
    commands_.Ping();
}

void TfrmMain::mnuPortSettingsClick() {
    // The maker runs on first use only and is then cleared; the dialog it made is kept and reused.
    // Accepting the dialog pings the device with the new settings.
    if (portParams_ == nullptr && makePortParams_) {
        portParams_ = makePortParams_();
        makePortParams_ = nullptr;
    }
    if (portParams_ != nullptr && portParams_->exec() == QDialog::Accepted) {
        mnuPingBrontelClick();
    }
}

void TfrmMain::mnuStationClick() {
    const std::optional<std::string> file = ChooseDeviceFile(commands_.OpenDialogFolder());
    // Cancelling the file dialog opens no station.
    if (file) {
        OpenStation(*file);
    }
}

TfrmStation* TfrmMain::OpenStation(const std::string& file) {
    // One station window is created and then reused. Each call loads the file and brings the
    // window to the front. The window is returned so main can make it non-modal when it is the
    // only window in use.
    if (!station_) {
        station_ = new TfrmStation(commands_, devices_.serialPort, devices_.clock, this);
        // The loader's own commands wait while the station runs.
        station_->setWindowModality(Qt::ApplicationModal);
    }
    station_->OpenFile(file);
    station_->show();
    station_->raise();
    station_->activateWindow();
    return station_;
}

void TfrmMain::TimerAboutTimer() {
    // The splash uses the same create-once pattern as the port dialog. It is repainted at once
    // because the identification on TimerStartup follows and blocks the thread.
    if (!about_ && makeAbout_) {
        about_ = makeAbout_();
        makeAbout_ = nullptr;
    }
    if (about_) {
        about_->show();
        about_->raise();
        about_->repaint();
    }
}

void TfrmMain::TimerStartupTimer() {
    // Identification runs first and blocks. The splash closes after it whatever the result. A
    // download, if identification calls for one, starts 500 ms later from TimerAutoDownload.
    const bool download = commands_.IdentifyAtStartup();
    if (about_) {
        about_->close();
    }
    if (download) {
        TimerAutoDownload->start(500);
    }
}

void TfrmMain::TimerAutoDownloadTimer() {
    if (commands_.AutoDownload().closeLoader) {
        close();
    }
}

// The window has no close box, but the window manager may still ask: not while device work
// holds the port.
void TfrmMain::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open.
    if (busy_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TfrmMain::LogProgress(const std::string& text) {
    // An empty text, such as each per-byte step of a transfer, adds nothing and paints nothing.
    if (text.empty()) {
        return;
    }
    QString added = LogText(text);
    added.replace("\r\n", "\n");
    // The text always goes at the end, even if the user has moved the cursor or selected text.
    // Windows line ends have already been reduced to single newlines.
    QTextCursor cursor = memoProgress->textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(added);
    memoProgress->setTextCursor(cursor);
    memoProgress->ensureCursorVisible();
    // Setting the scrollbar to its maximum keeps the last line in view after the insertion.
    memoProgress->verticalScrollBar()->setValue(memoProgress->verticalScrollBar()->maximum());
    // A line may come with new box texts: paint the window. The many empty steps of a
    // transfer only move the bar, which paints itself.
    Repaint();
}

void TfrmMain::SetTimeText(const QString& text) {
    // An unchanged text returns early, so the once-a-second calls paint only when the shown text
    // changes.
    if (text == lblTime->text()) {
        return;
    }
    lblTime->setText(text);
    // During a transfer no event loop redoes the layout, so a label laid out for a shorter
    // text (or none, in a freshly started loader) would show only its first characters:
    // widen it now. It keeps that width, so the bar does not jump at every second.
    const int needed = lblTime->sizeHint().width();
    if (lblTime->width() < needed) {
        lblTime->setMinimumWidth(needed);
        // Once the row's layout is activated, the whole row repaints, because the bar has narrowed
        // too.
        QWidget* row = lblTime->parentWidget();
        if (row != nullptr && row->layout() != nullptr) {
            row->layout()->activate();
            row->repaint();
            return;
        }
    }
    lblTime->repaint();
}

void TfrmMain::ShowEstimate(int64_t expectedMs) {
    // For example, 25000 ms shows as "about 25 s".
    SetTimeText(QString::fromStdString("about " + DurationText(expectedMs)));
}

void TfrmMain::ShowProgress(const ProgressBar& bar) {
    // The time taken and left while a transfer runs, once a second, painted at once; gone
    // with the bar's end, when "about 2 s left" would no longer be true.
    SetTimeText(bar.enabled ? QString::fromStdString(TimeText(bar)) : QString());
    // A transfer steps the bar once per byte, thousands of times; only a step that changes the
    // painted fill, the range or the state is passed on (each one is painted at once).
    const int fill = bar.maximum > 0 ? static_cast<int>(static_cast<int64_t>(bar.position) *
                                                        ProgressBar1->width() / bar.maximum)
                                     : 0;
    // The final position always passes this check, so the bar ends full even when its fill matches
    // the last painted one.
    if (fill == shownFill_ && bar.position != bar.maximum &&
        bar.maximum == ProgressBar1->maximum() && bar.enabled == ProgressBar1->isEnabled()) {
        return;
    }
    shownFill_ = fill;
    ProgressBar1->setMaximum(bar.maximum);
    ProgressBar1->setValue(bar.position);
    ProgressBar1->setEnabled(bar.enabled);
}

void TfrmMain::ClearLog() {
    memoProgress->clear();
    Repaint();
}

void TfrmMain::ShowPanel(const TargetPanel& panel) {
    for (int i = 0; i < kBoxCount; ++i) {
        const QString text = QString::fromUtf8(panel.boxes[i].c_str());
        // A box whose text is unchanged is left alone, so its cursor position survives repeated
        // panel updates.
        if (boxes_[i]->text() != text) {
            boxes_[i]->setText(text);
            // A path too long for its box shows its end, the file's name; the tooltip has it
            // whole. Every other box shows its start.
            const bool path = i == static_cast<int>(Box::kFileName);
            boxes_[i]->setCursorPosition(path ? static_cast<int>(text.size()) : 0);
            if (path) {
                boxes_[i]->setToolTip(text);
            }
        }
    }
    for (int i = 0; i < kLabelCount; ++i) {
        const LabelColor color = panel.labels[i];
        QPalette p = labels_[i]->palette();
        // Green and red use the readable shades. Any other colour gets the window's normal text
        // colour back.
        p.setColor(QPalette::WindowText, color == LabelColor::kGreen ? ui::kReadableGreen
                                         : color == LabelColor::kRed
                                             ? ui::kReadableRed
                                             : palette().color(QPalette::WindowText));
        labels_[i]->setPalette(p);
    }
    for (int i = 0; i < kToolButtonCount; ++i) {
        buttons_[i]->setEnabled(panel.buttons[i]);
    }
    // SetBusy runs before Repaint, so Repaint paints immediately when busy has just started and
    // defers the paint when it has just ended.
    SetBusy(panel.busy);
    Repaint();
}

// The hourglass while device work blocks the thread. What the user clicked or typed
// meanwhile is dropped when the work ends, rather than carried out afterwards.
void TfrmMain::SetBusy(bool busy) {
    // Only a change takes effect. Repeated busy calls would otherwise push several override
    // cursors, while restoreOverrideCursor pops one at a time.
    if (busy == busy_) {
        return;
    }
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busy_ = true;
        return;
    }
    // The discard runs while busy_ is still true. A window-manager close delivered during it is
    // therefore ignored by closeEvent.
    DiscardQueuedInput();
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

void TfrmMain::Repaint() {
    // Device work blocks the thread: paint now so the log and the bar stay current. Outside
    // it the event loop comes soon and paints all of a command's changes at once; painting
    // each one (a dozen after an identification) would only hold the command up.
    const auto paint = [this](QWidget* widget) {
        if (busy_) {
            widget->repaint();
        } else {
            widget->update();
        }
    };
    paint(this);
    // The splash is painted too while it shows, since it is on screen during the blocking
    // identification.
    if (about_ && about_->isVisible()) {
        paint(about_);
    }
}

std::optional<std::string> TfrmMain::ChooseDeviceFile(const std::string& initialFolder) {
    QFileDialog dialog(this, "Open Brontel Data File", QString::fromStdString(initialFolder));
    dialog.setObjectName("OpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted: a typed name that does not exist fails in the reader, visibly.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filters offer .hex, .rom and .upg files, and the first filter is the one selected at the
    // start.
    dialog.setNameFilters(
        {"Keypad USER Files (*.hex)", "Brontel ROM Files (*.rom)", "Firmware Upgrade (*.upg)"});
    // A typed name without a suffix gets ".hex" appended.
    dialog.setDefaultSuffix("hex");
    // Cancelling, or accepting with nothing selected, returns no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace loader

#include "moc_main_window.cpp"
