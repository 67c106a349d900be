// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/port_params_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <system_error>

#include "common/download_delay.h"
#include "common/prompter.h"
#include "loader/app/loader_commands.h"
#include "loader/link/com_port_path.h"
#include "loader/link/device_search.h"
#include "loader/ui/elided_label.h"
#include "loader/ui/input_discard.h"
#include "loader/ui/window_style.h"
#include "ui_common/toolbar_images.h"

namespace loader {

namespace {

// Clears the list before adding, so each call replaces every item; clearing moves the current
// index, which is why the port list is refilled under a signal blocker in ShowSelection.
void Fill(QComboBox* list, const std::vector<std::string>& items) {
    list->clear();
    for (const std::string& item : items) {
        list->addItem(QString::fromStdString(item));
    }
}

}  // namespace

// Builds three group boxes (search, Brontel-K, serial settings) above an OK/Cancel row; the lists
// are filled here, but which items are selected is set only when the dialog is shown, by FormShow.
TfrmPortParams::TfrmPortParams(LoaderCommands& commands, common::Prompter& prompter,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      commands_(commands),
      prompter_(prompter) {
    setObjectName("frmPortParams");
    setWindowTitle("Kavlo Port Parameters");
    SetWhiteBackground(this);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(" Auto-Detect ", this);
    GroupBox1->setObjectName("GroupBox1");
    btnSearch = new QPushButton(ui::ToolbarImage(ui::ToolImage::Search), "Search", GroupBox1);
    btnSearch->setObjectName("btnSearch");
    btnSearch->setToolTip("Locates a connected Brontel");
    (new QHBoxLayout(GroupBox1))->addWidget(btnSearch);
    layout->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(" Brontel-K ", this);
    GroupBox2->setObjectName("GroupBox2");
    cboxUseBrontelK = new QCheckBox("Download to HID Brontel-K (USB Keyboard Device)", GroupBox2);
    cboxUseBrontelK->setObjectName("cboxUseBrontelK");
    cboxUseBrontelK->setToolTip("Choose HID Brontel instead of COM port");
    (new QHBoxLayout(GroupBox2))->addWidget(cboxUseBrontelK);
    layout->addWidget(GroupBox2);

    gboxPortParams = new QGroupBox(" RS-232 / Virtual Serial ", this);
    gboxPortParams->setObjectName("gboxPortParams");
    // The grid is owned by the group box and not kept; AddList and the lines below reach it
    // through layout() and a static cast, so it must stay the box's only layout.
    new QGridLayout(gboxPortParams);
    // Row 1, under the port, tells what the device there is.
    cboxPort = AddList(gboxPortParams, 0, "lblPort", "Port:", "cboxPort");
    cboxBaud = AddList(gboxPortParams, 2, "lblBaud", "Baud Rate:", "cboxBaud");
    cboxParity = AddList(gboxPortParams, 3, "lblParity", "Parity:", "cboxParity");
    cboxDataBits = AddList(gboxPortParams, 4, "lblDataBits", "No. Data Bits:", "cboxDataBits");
    cboxStopBits = AddList(gboxPortParams, 5, "lblStopBits", "No. Stop Bits:", "cboxStopBits");
    auto* lblDownloadDelay = new QLabel("Download Delay (ms):", gboxPortParams);
    lblDownloadDelay->setObjectName("lblDownloadDelay");
    spinDownloadDelay = new QSpinBox(gboxPortParams);
    spinDownloadDelay->setObjectName("spinDownloadDelay");
    // The spin box refuses a value beyond the bounds as it is typed.
    spinDownloadDelay->setRange(common::kMinDownloadDelayMs, common::kMaxDownloadDelayMs);
    spinDownloadDelay->setToolTip(
        QString("Added to every pause while talking to the Brontel; slows downloads for a slow "
                "adapter (%1)")
            .arg(common::kDownloadDelayRangeText));
    lblDownloadDelay->setBuddy(spinDownloadDelay);
    listLabels_.append(lblDownloadDelay);
    lblPortPath = new ElidedLabel(gboxPortParams);
    lblPortPath->setObjectName("lblPortPath");
    lblPortIdentity = new ElidedLabel(gboxPortParams);
    lblPortIdentity->setObjectName("lblPortIdentity");
    btnStableName = new QPushButton("Use the stable name", gboxPortParams);
    btnStableName->setObjectName("btnStableName");
    btnStableName->setToolTip(
        "Point this COM number at the adapter's /dev/serial/by-id name in Kavlo.ini, so it "
        "keeps pointing at the same adapter after replugging");
    btnDefaults = new QPushButton("&Defaults", gboxPortParams);
    btnDefaults->setObjectName("btnDefaults");
    btnDefaults->setToolTip("Set to COM1 9600 8N1");
    // Column 2 holds the extras: the port's path beside the port list, the stable-name button on
    // the baud row and Defaults on the stop-bits row; the delay goes on row 6.
    auto* grid = static_cast<QGridLayout*>(gboxPortParams->layout());
    grid->addWidget(lblPortPath, 0, 2);
    grid->addWidget(lblPortIdentity, 1, 1, 1, 2);
    grid->addWidget(btnStableName, 2, 2, Qt::AlignRight);
    grid->addWidget(btnDefaults, 5, 2, Qt::AlignRight);
    grid->addWidget(lblDownloadDelay, 6, 0);
    grid->addWidget(spinDownloadDelay, 6, 1);
    layout->addWidget(gboxPortParams);

    Fill(cboxBaud, BaudItems());
    Fill(cboxParity, ParityItems());
    Fill(cboxDataBits, DataBitsItems());
    Fill(cboxStopBits, StopBitsItems());
    // Filled with no extra COM number; ShowSelection refills it when the settings name one, or if
    // the list is empty.
    Fill(cboxPort, PortItems(0));
    // The list shows each COM number with its device path and what the device there is.
    auto* portView = new QTreeView(cboxPort);
    portView->setHeaderHidden(true);
    portView->setRootIsDecorated(false);
    portView->setItemsExpandable(false);
    portView->setUniformRowHeights(true);
    cboxPort->setView(portView);
    cboxPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    btnOK = new QPushButton("&OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setToolTip("Accept settings and Ping Brontel");
    btnOK->setDefault(true);
    btnCancel = new QPushButton("&Cancel", this);
    btnCancel->setObjectName("btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // OK comes first in the tab chain and Search last, after Cancel.
    setTabOrder(btnOK, cboxUseBrontelK);
    setTabOrder(cboxUseBrontelK, cboxPort);
    setTabOrder(cboxPort, cboxBaud);
    setTabOrder(cboxBaud, cboxParity);
    setTabOrder(cboxParity, cboxDataBits);
    setTabOrder(cboxDataBits, cboxStopBits);
    setTabOrder(cboxStopBits, spinDownloadDelay);
    setTabOrder(spinDownloadDelay, btnDefaults);
    setTabOrder(btnDefaults, btnStableName);
    setTabOrder(btnStableName, btnCancel);
    setTabOrder(btnCancel, btnSearch);

    connect(btnDefaults, &QPushButton::clicked, this, [this] { btnDefaultsClick(); });
    connect(cboxUseBrontelK, &QCheckBox::clicked, this, [this] { cboxUseBrontelKClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnStableName, &QPushButton::clicked, this, [this] { btnStableNameClick(); });
    // Any change of port, by the user or by setCurrentIndex, updates the path and identity labels
    // and the stable-name button.
    connect(cboxPort, &QComboBox::currentIndexChanged, this, [this] { ShowPortPath(); });
}

QComboBox* TfrmPortParams::AddList(QGroupBox* box, int row, const char* labelName, const char* text,
                                   const char* name) {
    auto* label = new QLabel(text, box);
    label->setObjectName(labelName);
    auto* list = new QComboBox(box);
    list->setObjectName(name);
    // Each label is kept in listLabels_ so SetListsEnabled can grey them out together with the
    // lists.
    list->setEditable(false);  // pick-only: OK reads nothing but item indexes
    label->setBuddy(list);
    auto* grid = static_cast<QGridLayout*>(box->layout());
    grid->addWidget(label, row, 0);
    grid->addWidget(list, row, 1);
    listLabels_.append(label);
    return list;
}

void TfrmPortParams::showEvent(QShowEvent* event) {
    // FormShow runs before the base handler, so each opening first reloads the settings and
    // reselects the lists before the dialog is painted; it is then centred.
    FormShow();
    QDialog::showEvent(event);
    CentreOnParent();
}

// Over the loader's window wherever the user moved it, so the two are seen together.
void TfrmPortParams::CentreOnParent() {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    // window() centres on the top-level window even when the parent is a widget inside it.
    frame.moveCenter(parent->window()->frameGeometry().center());
    move(frame.topLeft());
}

void TfrmPortParams::FormShow() {
    commands_.LoadPortSettings();
    const PortSettings& settings = commands_.State().Settings;
    PortDialogSelection selection = SelectionFromSettings(settings);
    ShowSelection(selection);
    // shownDelay_ keeps the delay as it was in the file: if the file held 99999 and it was
    // clamped, shownDelay_ is 99999 while the box shows the bound, so SaveSettings sees a change
    // and writes the bounded value.
    shownDelay_ = settings.DownloadDelayClampedFrom.value_or(settings.DownloadDelay.Ms());
    spinDownloadDelay->setValue(settings.DownloadDelay.Ms());
    cboxUseBrontelK->setChecked(settings.bBrontelK);
    // Only the lists are greyed here; their labels are left as they are.
    SetListsEnabled(!settings.bBrontelK, false);
}

void TfrmPortParams::RefreshIdentities() {
    // The identities are paired with the combo's rows by index, so DescribeComPorts must list
    // ports in the order PortItems does for the same extra COM number.
    identities_ = DescribeComPorts(inventory_, commands_.State().Settings, extraComPort_);
    auto* model = qobject_cast<QStandardItemModel*>(cboxPort->model());
    if (model == nullptr) {
        return;
    }
    model->setColumnCount(3);
    // Stops at the shorter of the two lists, so extra rows on either side are left without path
    // and identity.
    for (int row = 0; row < cboxPort->count() && row < static_cast<int>(identities_.size());
         ++row) {
        const ComPortIdentity& com = identities_[static_cast<size_t>(row)];
        model->setItem(row, 1, new QStandardItem(QString::fromStdString(com.path)));
        model->setItem(row, 2, new QStandardItem(QString::fromStdString(com.identity)));
    }
    auto* view = static_cast<QTreeView*>(cboxPort->view());
    for (int column = 0; column < 3; ++column) {
        view->resizeColumnToContents(column);
    }
    int width = 0;
    for (int column = 0; column < 3; ++column) {
        width += view->columnWidth(column);
    }
    // The popup is made as wide as the three columns together, plus room for the scroll bar and 8
    // pixels, so the identity column is not cut off.
    view->setMinimumWidth(width + view->verticalScrollBar()->sizeHint().width() + 8);
    ShowPortPath();
}

const ComPortIdentity* TfrmPortParams::SelectedIdentity() const {
    // Works on a copy so that looking up the selection never changes the shared settings; the
    // port's COM number comes out of ApplySelection.
    PortSettings probe = commands_.State().Settings;
    ApplySelection(CurrentSelection(), probe);
    for (const ComPortIdentity& com : identities_) {
        if (com.comPort == probe.ComNumber()) {
            // The pointer is into identities_, so it is only good until the next RefreshIdentities
            // replaces that vector.
            return &com;
        }
    }
    return nullptr;
}

void TfrmPortParams::ShowSelection(const PortDialogSelection& selection) {
    // Refilling only when the extra COM number changes keeps the current rows and their extra
    // columns; the blocker stops ShowPortPath running on a half-filled list.
    if (selection.extraComPort != extraComPort_ || cboxPort->count() == 0) {
        extraComPort_ = selection.extraComPort;
        QSignalBlocker block(cboxPort);
        Fill(cboxPort, PortItems(extraComPort_));
    }
    cboxPort->setCurrentIndex(selection.portIndex);
    cboxBaud->setCurrentIndex(selection.baudIndex);
    cboxParity->setCurrentIndex(selection.parityIndex);
    cboxDataBits->setCurrentIndex(selection.dataBitsIndex);
    cboxStopBits->setCurrentIndex(selection.stopBitsIndex);
    // A refill drops columns 1 and 2, so they are rebuilt after every selection.
    RefreshIdentities();
}

PortDialogSelection TfrmPortParams::CurrentSelection() const {
    PortDialogSelection s;
    s.portIndex = cboxPort->currentIndex();
    s.baudIndex = cboxBaud->currentIndex();
    s.parityIndex = cboxParity->currentIndex();
    s.dataBitsIndex = cboxDataBits->currentIndex();
    s.stopBitsIndex = cboxStopBits->currentIndex();
    // extraComPort_ rides along so ApplySelection can map the last port row to that COM number.
    s.extraComPort = extraComPort_;
    return s;
}

void TfrmPortParams::SetListsEnabled(bool enabled, bool labelsToo) {
    for (QWidget* w : {static_cast<QWidget*>(cboxPort), static_cast<QWidget*>(cboxBaud),
                       static_cast<QWidget*>(cboxParity), static_cast<QWidget*>(cboxDataBits),
                       static_cast<QWidget*>(cboxStopBits), static_cast<QWidget*>(btnDefaults),
                       static_cast<QWidget*>(spinDownloadDelay)}) {
        w->setEnabled(enabled);
    }
    if (labelsToo) {
        for (QLabel* label : listLabels_) {
            label->setEnabled(enabled);
        }
    }
    const ComPortIdentity* com = SelectedIdentity();
    // The stable-name button needs the lists on and a selected port that CanUseStableName allows.
    btnStableName->setEnabled(enabled && com != nullptr && com->CanUseStableName());
}

void TfrmPortParams::ShowPortPath() {
    PortSettings probe = commands_.State().Settings;
    ApplySelection(CurrentSelection(), probe);
    lblPortPath->SetFullText(QString::fromStdString(probe.Port.path));
    const ComPortIdentity* com = SelectedIdentity();
    // Whether the port list is enabled stands for whether the serial lists are on, as both are
    // switched together in SetListsEnabled.
    const bool listsOn = cboxPort->isEnabled();
    lblPortIdentity->SetFullText(com == nullptr || com->identity.empty()
                                     ? QString("(no device there now)")
                                     : QString::fromStdString(com->identity));
    // Same rule as in SetListsEnabled, repeated because a change of port can change the answer.
    btnStableName->setEnabled(listsOn && com != nullptr && com->CanUseStableName());
    btnStableName->setToolTip(
        com != nullptr && !com->stablePath.empty()
            ? QString::fromStdString("Write " + ComPortName(com->comPort) + "=" + com->stablePath +
                                     " into Kavlo.ini, so this COM number "
                                     "keeps pointing at the same adapter after replugging")
            : QString("Only a USB adapter or keypad has a stable name"));
}

void TfrmPortParams::btnStableNameClick() {
    const ComPortIdentity* com = SelectedIdentity();
    if (com == nullptr || !com->CanUseStableName()) {
        return;
    }
    // Copied out because RefreshIdentities below replaces identities_ and with it the entry com
    // points at.
    const int comPort = com->comPort;
    const std::string stable = com->stablePath;
    try {
        SavePortPath(commands_.Paths().iniPath, comPort, stable);
    } catch (const std::system_error& e) {
        // When the write fails the shared settings keep the old path and nothing is refreshed.
        prompter_.Notice("Kavlo", e.what(), common::MessageIcon::kError);
        return;
    }
    // The shared settings follow the file at once, so the path label and columns show the stable
    // name after the refresh.
    commands_.State().Settings.SetPortPath(comPort, stable);
    RefreshIdentities();
}

void TfrmPortParams::btnDefaultsClick() {
    // Keeps extraComPort_ so the port list is not refilled; the delay and the Brontel-K box are
    // not part of a selection and stay as they are.
    ShowSelection(DefaultSelection(extraComPort_));
}

void TfrmPortParams::cboxUseBrontelKClick() {
    // The choice goes into the shared settings on the click itself, not on OK.
    commands_.State().Settings.bBrontelK = cboxUseBrontelK->isChecked();
    SetListsEnabled(!cboxUseBrontelK->isChecked(), true);
}

bool TfrmPortParams::SaveSettings() {
    try {
        // The delay is the editor's to write too: write it only when the user changed it
        // (or it was out of bounds in the file, as the box showed the bounded value).
        commands_.SavePortSettings(spinDownloadDelay->value() != shownDelay_ ? SaveDelay::kYes
                                                                             : SaveDelay::kNo);
        return true;
    } catch (const std::system_error& e) {
        prompter_.Notice("Kavlo", e.what(), common::MessageIcon::kError);
        return false;
    }
}

void TfrmPortParams::btnOKClick() {
    // The selection and delay are put into the shared settings first, since SavePortSettings
    // writes from those settings.
    ApplySelection(CurrentSelection(), commands_.State().Settings);
    // The spin box holds the range.
    commands_.State().Settings.DownloadDelay =
        common::DownloadDelay::Clamped(spinDownloadDelay->value());
    if (SaveSettings()) {
        accept();
    }
}

void TfrmPortParams::btnSearchClick() {
    // Every control is disabled by hand and repaint() paints now, because SearchDevice holds this
    // thread and no paint event would run until it returns.
    SetListsEnabled(false, false);
    cboxUseBrontelK->setEnabled(false);
    btnSearch->setText("Searching...");
    btnSearch->setEnabled(false);
    btnCancel->setEnabled(false);
    btnOK->setEnabled(false);
    repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    DeviceSearchResult result;
    std::string error;
    try {
        result = commands_.SearchDevice();
    } catch (const std::system_error& e) {
        // The error is kept rather than shown here so the controls and cursor are restored before
        // the notice appears.
        error = e.what();
    }
    // Clicks on the dialog's disabled buttons meanwhile must not act now.
    DiscardQueuedInput();

    const PortSettings& settings = commands_.State().Settings;
    btnSearch->setText("Search");
    QApplication::restoreOverrideCursor();
    // The settings are read only after the search, so the lists come back enabled or not by the
    // Brontel-K choice as it stands then.
    SetListsEnabled(!settings.bBrontelK, true);
    cboxUseBrontelK->setEnabled(true);
    btnSearch->setEnabled(true);
    btnCancel->setEnabled(true);
    btnOK->setEnabled(true);
    if (!error.empty()) {
        prompter_.Notice("Kavlo", error, common::MessageIcon::kError);
        return;
    }
    if (result.Found()) {
        // A device found closes the dialog as if OK were pressed, without SaveSettings being
        // called here.
        accept();
        return;
    }
    // The lists keep what the user picked; only the Brontel-K choice was cleared.
    cboxUseBrontelK->setChecked(false);
    // The dialog is brought to the front so the failure notice is seen over it.
    raise();
    activateWindow();
    prompter_.Notice(kSearchFailedCaption, commands_.FailureReason(), common::MessageIcon::kNone);
}

}  // namespace loader

#include "moc_port_params_dialog.cpp"
