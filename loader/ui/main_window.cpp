#include "loader/ui/main_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "loader/ui/about_window.h"
#include "loader/ui/port_params_dialog.h"
#include "loader/ui/window_style.h"
#include "ui_common/light_palette.h"

namespace loader {

namespace {
const char* kCaption = "Kavlo  -  Quorvel Downloader -  v6.40";
const char* kCaptionPackage = "   (Package:317)";

// Log text is 8-bit: UTF-8 as this platform writes it, or Latin-1 from older files (a title
// line of an upgrade file, say), which would otherwise show as replacement characters.
QString LogText(const std::string& text) {
    QString utf8 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (utf8.contains(QChar::ReplacementCharacter) &&
        text.find("\xEF\xBF\xBD") == std::string::npos) {
        return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    }
    return utf8;
}

}  // namespace

TfrmMain::TfrmMain(common::Prompter& prompter, LoaderDevices devices, QWidget* parent)
    : QMainWindow(parent), commands_(*this, prompter, devices, state_) {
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

    for (StartupTimer t :
         {StartupTimer::About, StartupTimer::Startup, StartupTimer::AutoDownload}) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timers_[t] = timer;
    }
    timers_[StartupTimer::About]->setObjectName("TimerAbout");
    timers_[StartupTimer::Startup]->setObjectName("TimerStartup");
    timers_[StartupTimer::AutoDownload]->setObjectName("TimerAutoDownload");
    connect(timers_[StartupTimer::About], &QTimer::timeout, this,
            [this] { commands_.TimerAboutTimer(); });
    connect(timers_[StartupTimer::Startup], &QTimer::timeout, this,
            [this] { commands_.TimerStartupTimer(); });
    connect(timers_[StartupTimer::AutoDownload], &QTimer::timeout, this,
            [this] { commands_.TimerAutoDownloadTimer(); });
}

TfrmMain::~TfrmMain() {
    while (busyDepth_ > 0) {
        SetBusy(false);
    }
}

QToolButton* TfrmMain::AddToolButton(const char* name, const QString& caption, const QString& hint,
                                     bool showHint, int icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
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
    auto separator = [bar, this] {
        auto* gap = new QWidget(this);
        gap->setFixedWidth(35);
        bar->addWidget(gap);
    };

    buttons_[ToolButton::Open] =
        AddToolButton("btnOpen", "&Open File", "Open User EE file or ROM file", false,
                      QStyle::SP_DialogOpenButton);
    buttons_[ToolButton::Download] = AddToolButton(
        "btnDownload", "&Download", "Download open file to Brontel", true, QStyle::SP_ArrowDown);
    buttons_[ToolButton::Port] =
        AddToolButton("btnPort", "Port Setup", "Change port settings / Ping Brontel", true,
                      QStyle::SP_ComputerIcon);
    buttons_[ToolButton::EraseRom] = AddToolButton(
        "btnEraseRom", "Erase ROM", "Return Brontel ROM to factory defaults - Requires v4+", true,
        QStyle::SP_BrowserReload);
    buttons_[ToolButton::EraseNv] = AddToolButton(
        "btnEraseNv", "Erase User", "Erase custom key defintions (2-finger reset) - Requires v4+",
        true, QStyle::SP_TrashIcon);
    buttons_[ToolButton::Exit] =
        AddToolButton("btnExit", "Exit", "Close Kavlo", false, QStyle::SP_DialogCloseButton);

    bar->addWidget(buttons_[ToolButton::Open]);
    bar->addWidget(buttons_[ToolButton::Download]);
    separator();
    bar->addWidget(buttons_[ToolButton::Port]);
    separator();
    bar->addWidget(buttons_[ToolButton::EraseRom]);
    bar->addWidget(buttons_[ToolButton::EraseNv]);
    separator();
    bar->addWidget(buttons_[ToolButton::Exit]);

    buttons_[ToolButton::EraseRom]->setEnabled(false);
    buttons_[ToolButton::EraseNv]->setEnabled(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    mnuPortSettings = PopupMenu1->addAction("Port &Settings");
    mnuPortSettings->setObjectName("mnuPortSettings");
    mnuPingBrontel = PopupMenu1->addAction("Ping &Brontel");
    mnuPingBrontel->setObjectName("mnuPingBrontel");
    buttons_[ToolButton::Port]->setMenu(PopupMenu1);
    buttons_[ToolButton::Port]->setPopupMode(QToolButton::InstantPopup);

    connect(buttons_[ToolButton::Open], &QToolButton::clicked, this,
            [this] { commands_.btnOpenClick(); });
    connect(buttons_[ToolButton::Download], &QToolButton::clicked, this,
            [this] { commands_.btnDownloadClick(); });
    connect(buttons_[ToolButton::EraseRom], &QToolButton::clicked, this,
            [this] { commands_.btnEraseRomClick(); });
    connect(buttons_[ToolButton::EraseNv], &QToolButton::clicked, this,
            [this] { commands_.btnEraseNvClick(); });
    connect(buttons_[ToolButton::Exit], &QToolButton::clicked, this, [this] { close(); });
    connect(mnuPortSettings, &QAction::triggered, this,
            [this] { commands_.mnuPortSettingsClick(); });
    connect(mnuPingBrontel, &QAction::triggered, this, [this] { commands_.mnuPingBrontelClick(); });
}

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

    labels_[Label::FileName] = MakeLabel("lblFilename", "File Name:");
    labels_[Label::FileType] = MakeLabel("lblFileType", "File Type:");
    labels_[Label::FilePort] = MakeLabel("lblFilePort", "COM Port:");
    labels_[Label::Brontel] = MakeLabel("lblBrontel", "Brontel:");
    boxes_[Box::FileName] = MakeEdit("edFileName", false);
    boxes_[Box::FileType] = MakeEdit("edFileType", true);
    boxes_[Box::FilePort] = MakeEdit("edFilePort", false);
    boxes_[Box::FilePort2] = MakeEdit("edFilePort2", true);
    boxes_[Box::Brontel] = MakeEdit("edBrontel", true);
    boxes_[Box::Firmware] = MakeEdit("edFirmware", true);
    boxes_[Box::Brontel2] = MakeEdit("edBrontel2", true);
    boxes_[Box::Firmware]->setFixedWidth(34);
    boxes_[Box::Firmware]->setAlignment(Qt::AlignCenter);

    // Columns: label | left box | firmware box | right box.
    grid->addWidget(labels_[Label::FileName], 0, 0);
    grid->addWidget(boxes_[Box::FileName], 0, 1, 1, 3);
    grid->addWidget(labels_[Label::FileType], 1, 0);
    grid->addWidget(boxes_[Box::FileType], 1, 1, 1, 3);
    grid->addWidget(labels_[Label::FilePort], 2, 0);
    grid->addWidget(boxes_[Box::FilePort], 2, 1, 1, 2);
    grid->addWidget(boxes_[Box::FilePort2], 2, 3);
    grid->addWidget(labels_[Label::Brontel], 3, 0);
    grid->addWidget(boxes_[Box::Brontel], 3, 1);
    grid->addWidget(boxes_[Box::Firmware], 3, 2);
    grid->addWidget(boxes_[Box::Brontel2], 3, 3);
    grid->setColumnStretch(1, 189);
    grid->setColumnStretch(3, 217);
    for (Box b : {Box::Brontel, Box::Firmware, Box::Brontel2}) {
        QFont f = boxes_[b]->font();
        f.setPointSize(8);
        boxes_[b]->setFont(f);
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
    for (auto [box, name] :
         {std::pair{Box::ModelNumber, "edModelNumber"}, std::pair{Box::Bootloader, "edBootloader"},
          std::pair{Box::Nv, "edNV"}, std::pair{Box::Rom, "edROM"}}) {
        QLineEdit* edit = MakeEdit(name, true);
        edit->setFont(statusFont);
        // Grey, dark enough to read on the sky blue.
        QPalette p = edit->palette();
        p.setColor(QPalette::Text, ui_common::kQuietText);
        edit->setPalette(p);
        boxes_[box] = edit;
    }
    // As designed: family and user memory on the first row, bootloader and ROM below.
    PlaceStatusRow(0, lblFamily, Box::ModelNumber, lblUserMemory, Box::Nv);
    PlaceStatusRow(1, lblBootloader, Box::Bootloader, lblRomMemory, Box::Rom);
    bevelLayout_->setColumnMinimumWidth(2, 14);
    bevelLayout_->setColumnStretch(1, 145);
    bevelLayout_->setColumnStretch(4, 103);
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
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setEnabled(false);

    btnClear = new QPushButton("Clear", this);
    btnClear->setObjectName("btnClear");
    btnClear->setVisible(false);
    Button1 = new QPushButton("Save", this);
    Button1->setObjectName("Button1");
    Button1->setVisible(false);
    connect(btnClear, &QPushButton::clicked, this, [this] { commands_.btnClearClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { commands_.Button1Click(); });

    auto* side = new QVBoxLayout;
    side->addSpacing(40);
    side->addWidget(btnClear);
    side->addWidget(Button1);
    side->addStretch();
    grid->addLayout(side, 0, 0);
    grid->setColumnMinimumWidth(0, 41);
    grid->addWidget(memoProgress, 0, 1);
    grid->addWidget(ProgressBar1, 1, 1);
    return box;
}

void TfrmMain::PlaceStatusRow(int row, QLabel* leftLabel, Box leftBox, QLabel* rightLabel,
                              Box rightBox) {
    bevelLayout_->addWidget(leftLabel, row, 0);
    bevelLayout_->addWidget(boxes_[leftBox], row, 1);
    bevelLayout_->addWidget(rightLabel, row, 3);
    bevelLayout_->addWidget(boxes_[rightBox], row, 4);
}

void TfrmMain::ArrangeStatusPanel() {
    lblFamily->hide();
    boxes_[Box::ModelNumber]->hide();
    lblRomMemory->hide();
    boxes_[Box::Rom]->hide();
    // The bootloader and user memory boxes stand on one row in the middle of the frame.
    PlaceStatusRow(0, lblBootloader, Box::Bootloader, lblUserMemory, Box::Nv);
    PlaceStatusRow(1, lblFamily, Box::ModelNumber, lblRomMemory, Box::Rom);
    bevelLayout_->setContentsMargins(3, 18, 5, 18);
}

void TfrmMain::FormCreate(const std::string& dataFolder, const std::vector<std::string>& args) {
    setWindowTitle(windowTitle() + kCaptionPackage);
    ArrangeStatusPanel();
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(499, 491)));
    if (QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    commands_.FormCreate(dataFolder, args);
}

void TfrmMain::LogProgress(const std::string& text) {
    QString added = LogText(text);
    added.replace("\r\n", "\n");
    QTextCursor cursor = memoProgress->textCursor();
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    if (!added.isEmpty()) {
        cursor.insertText(added);
    }
    memoProgress->setTextCursor(cursor);
    memoProgress->ensureCursorVisible();
    memoProgress->verticalScrollBar()->setValue(memoProgress->verticalScrollBar()->maximum());
    if (ProgressBar1->isEnabled() && ProgressBar1->value() < ProgressBar1->maximum()) {
        // The bar paints itself at once when its fill changes.
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
    // A line may come with new box texts: paint the window. The many empty steps of a
    // transfer only move the bar; painting the whole window for each would slow the
    // transfer down by milliseconds a byte.
    if (!added.isEmpty()) {
        Repaint();
    }
}

void TfrmMain::ClearLog() {
    memoProgress->clear();
}

void TfrmMain::SetBoxText(Box box, const std::string& text) {
    boxes_.at(box)->setText(QString::fromUtf8(text.c_str()));
    boxes_.at(box)->setCursorPosition(0);
}

void TfrmMain::SetLabelColor(Label label, LabelColor color) {
    QLabel* l = labels_.at(label);
    QPalette p = l->palette();
    QColor c = color == LabelColor::Green ? ui_common::kReadableGreen
               : color == LabelColor::Red ? ui_common::kReadableRed
                                          : palette().color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

void TfrmMain::SetButtonEnabled(ToolButton button, bool enabled) {
    buttons_.at(button)->setEnabled(enabled);
}

void TfrmMain::SetProgressMaximum(int maximum) {
    ProgressBar1->setMaximum(maximum);
}
int TfrmMain::ProgressMaximum() const {
    return ProgressBar1->maximum();
}
void TfrmMain::SetProgressEnabled(bool enabled) {
    ProgressBar1->setEnabled(enabled);
}
void TfrmMain::SetProgressPosition(int position) {
    ProgressBar1->setValue(position);
}

void TfrmMain::SetBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

void TfrmMain::Repaint() {
    // The commands keep the thread busy; paint now so the log and the bar stay current.
    repaint();
    if (about_ && about_->isVisible()) {
        about_->repaint();
    }
}

void TfrmMain::CloseMain() {
    close();
}

std::optional<std::string> TfrmMain::ChooseDeviceFile(const std::string& initialFolder) {
    if (fileChooser_) {
        return fileChooser_(initialFolder);
    }
    QFileDialog dialog(this, "Open Brontel Data File", QString::fromStdString(initialFolder));
    dialog.setObjectName("OpenFileDialog");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any name is accepted: a typed name that does not exist fails in the reader, visibly.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(
        {"Keypad USER Files (*.hex)", "Brontel ROM Files (*.rom)", "Firmware Upgrade (*.upg)"});
    dialog.setDefaultSuffix("hex");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first().toStdString();
}

bool TfrmMain::ShowPortSettings() {
    return portParams_ != nullptr && portParams_->exec() == QDialog::Accepted;
}

void TfrmMain::ShowSplash() {
    if (about_) {
        about_->show();
        about_->raise();
        about_->repaint();
    }
}

void TfrmMain::CloseSplash() {
    if (about_) {
        about_->close();
    }
}

void TfrmMain::StartTimer(StartupTimer timer, int intervalMs) {
    timers_.at(timer)->start(intervalMs);
}

}  // namespace loader
