// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/chanfix/chanfix_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "common/clock.h"
#include "companions/core/port_choice.h"
#include "loader/link/com_port_path.h"
#include "loader/link/device_search.h"
#include "loader/link/hid_hidapi_backend.h"
#include "loader/link/serial_port_posix.h"
#include "ui_common/light_palette.h"

namespace companions {

namespace {

// The rates offered in the baud list; each item carries its number as data, which ShowSettings
// finds with findData and FormSettings reads back.
const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Column indexes of the port table; kColumns, the last, is their count.
enum Column { kPort, kPath, kState, kIdentity, kColumns };

}  // namespace

// Builds and wires the widgets, then loads the saved settings from iniPath_ and shows them;
// Refresh runs last so the selection can follow the loaded COM number.
ChanfixWindow::ChanfixWindow(std::string iniPath, QWidget* parent)
    : QDialog(parent), iniPath_(std::move(iniPath)) {
    setWindowTitle("Chanfix - keypad port");
    auto* intro =
        new QLabel("Pick the COM port your keypad is on, or let Search find it. OK saves it in " +
                       QDir::toNativeSeparators(QString::fromStdString(iniPath_)) +
                       " for the editor and the loader.",
                   this);
    intro->setWordWrap(true);

    // One row per COM number, with row r showing COM r+1; Refresh, SelectPort and FormSettings all
    // rely on this.
    ports_ = new QTableWidget(loader::kMaxComPort, kColumns, this);
    ports_->setHorizontalHeaderLabels({"Port", "Device", "State", "Identity"});
    ports_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ports_->setSelectionBehavior(QAbstractItemView::SelectRows);
    ports_->setSelectionMode(QAbstractItemView::SingleSelection);
    ports_->verticalHeader()->setVisible(false);
    // All sixteen ports in view, and every column (FitColumns).
    ports_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // No horizontal bar: FitColumns fits every column to the viewport's width instead.
    ports_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Text that does not fit is shortened in the middle; Refresh gives the path and identity cells
    // tooltips with the whole text.
    ports_->setTextElideMode(Qt::ElideMiddle);
    // The chosen port's row: white on navy reads in any desktop palette (the light one's
    // selection blue does not, at 3.3:1).
    QPalette selection = ports_->palette();
    selection.setColor(QPalette::Highlight, QColor(0x1C, 0x3F, 0x8C));
    selection.setColor(QPalette::HighlightedText, Qt::white);
    ports_->setPalette(selection);
    ports_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ports_->horizontalHeader()->setStretchLastSection(false);
    ports_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Only the identity column stretches. Interactive leaves the port, state and path widths to
    // FitColumns.
    ports_->horizontalHeader()->setSectionResizeMode(kIdentity, QHeaderView::Stretch);
    // Sends the viewport's resize events to eventFilter, which refits the columns.
    ports_->viewport()->installEventFilter(this);
    // Header plus kMaxComPort default rows plus the frames: with a 20 px header, sixteen 22 px
    // rows and a 1 px frame that is 20 + 352 + 2 = 374 px.
    ports_->setMinimumHeight(ports_->horizontalHeader()->sizeHint().height() +
                             loader::kMaxComPort * ports_->verticalHeader()->defaultSectionSize() +
                             2 * ports_->frameWidth());

    baud_ = new QComboBox(this);
    for (int rate : kBaudRates) {
        baud_->addItem(QString::number(rate), rate);
    }
    parity_ = new QComboBox(this);
    // Every code from kParityNone through kParitySpace gets an item carrying that code as data, so
    // the list is set and read by value.
    for (int code = loader::kParityNone; code <= loader::kParitySpace; ++code) {
        parity_->addItem(loader::ParityName(code), code);
    }
    dataBits_ = new QComboBox(this);
    // Index 0 means 7 data bits and index 1 means 8; ShowSettings shows any other value as 8.
    dataBits_->addItems({"7", "8"});
    stopBits_ = new QComboBox(this);
    // Index 1 means kTwoStopBits; index 0 means one stop bit.
    stopBits_->addItems({"1", "2"});
    // The line settings in one row under the table, which so keeps the window's whole width.
    auto* line = new QGroupBox("Line settings", this);
    auto* form = new QHBoxLayout(line);
    const std::pair<const char*, QComboBox*> lists[] = {{"Baud rate:", baud_},
                                                        {"Parity:", parity_},
                                                        {"Data bits:", dataBits_},
                                                        {"Stop bits:", stopBits_}};
    for (const auto& [text, list] : lists) {
        auto* label = new QLabel(text, line);
        label->setBuddy(list);
        form->addWidget(label);
        form->addWidget(list);
        // Two average character widths separate each pair; the stretch after the loop keeps the
        // pairs packed to the left.
        form->addSpacing(fontMetrics().averageCharWidth() * 2);
    }
    form->addStretch(1);
    hid_ = new QCheckBox("The keypad is a USB keyboard (Brontel-K over USB HID)", this);

    status_ = new QLabel(this);
    status_->setWordWrap(true);
    // Selectable, so a search failure message can be copied.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    refresh_ = new QPushButton("&Refresh", this);
    search_ = new QPushButton("&Search", this);
    search_->setToolTip("Looks for the keypad on COM1 to COM16, then on USB HID");
    stableName_ = new QPushButton("Use the stable &name", this);
    stableName_->setToolTip(
        "Point the selected COM number at the adapter's /dev/serial/by-id name in Kavlo.ini, so "
        "it keeps pointing at the same adapter after replugging");
    ok_ = new QPushButton("&OK", this);
    // Enter presses OK, which closes the dialog only when Save succeeds.
    ok_->setDefault(true);
    cancel_ = new QPushButton("&Cancel", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refresh_);
    buttons->addWidget(search_);
    buttons->addWidget(stableName_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(ports_, 1);
    layout->addWidget(line);
    layout->addWidget(hid_);
    layout->addWidget(status_);
    layout->addLayout(buttons);

    connect(refresh_, &QPushButton::clicked, this, &ChanfixWindow::Refresh);
    connect(search_, &QPushButton::clicked, this, &ChanfixWindow::Search);
    // On failure Save has already shown a message, and the dialog stays open.
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (Save()) {
            accept();
        }
    });
    connect(cancel_, &QPushButton::clicked, this, &ChanfixWindow::reject);
    // A USB keyboard has no COM port to pick, so the table is disabled and the stable-name button
    // is decided again.
    connect(hid_, &QCheckBox::toggled, this, [this](bool on) {
        ports_->setEnabled(!on);
        UpdateStableNameButton();
    });
    connect(stableName_, &QPushButton::clicked, this, &ChanfixWindow::UseStableName);
    // Each change of row decides again whether the selected port offers a stable name.
    connect(ports_, &QTableWidget::itemSelectionChanged, this,
            &ChanfixWindow::UpdateStableNameButton);

    // Loaded before the first Refresh, which selects the saved COM number.
    settings_ = loader::LoadPortSettings(iniPath_);
    ShowSettings();
    Refresh();
}

void ChanfixWindow::showEvent(QShowEvent* e) {
    if (!sized_) {
        // Sized to what the table shows when it is first shown.
        sized_ = true;
        resize(IdealSize());
    }
    QDialog::showEvent(e);
}

QSize ChanfixWindow::IdealSize() const {
    // Wide enough for every column's text, at any font size, within the screen.
    int columns = 0;
    // Each column counts at the wider of its contents and its header text, the same measure
    // FitColumns uses.
    for (int c = 0; c < kColumns; ++c) {
        columns += std::max(static_cast<const QAbstractItemView*>(ports_)->sizeHintForColumn(c),
                            ports_->horizontalHeader()->sectionSizeHint(c));
    }
    // The vertical bar's width is counted even while it is hidden, plus 4 px of slack.
    const int table =
        columns + ports_->verticalScrollBar()->sizeHint().width() + 2 * ports_->frameWidth() + 4;
    const QMargins margins = layout()->contentsMargins();
    QSize size = sizeHint().expandedTo(QSize(table + margins.left() + margins.right(), 0));
    // Without a screen, the size is left uncapped.
    if (const QScreen* s = screen()) {
        // Capped at 95% of the available area in each dimension: a 1920x1040 area allows at most
        // 1824x988.
        size = size.boundedTo(s->availableGeometry().size() * 0.95);
    }
    return size;
}

// FitColumns also runs from eventFilter, because the viewport's width may settle only after this
// event.
void ChanfixWindow::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    FitColumns();
}

bool ChanfixWindow::eventFilter(QObject* watched, QEvent* e) {
    // The table's own width is what the columns share; it settles after the window's.
    if (watched == ports_->viewport() && e->type() == QEvent::Resize) {
        FitColumns();
    }
    // The event is passed on, never consumed, so the viewport still handles its resize.
    return QDialog::eventFilter(watched, e);
}

void ChanfixWindow::FitColumns() {
    // The port and its state always whole; the device path and the identity share the rest by
    // what they hold (the path at least the width of a short /dev name), the path shortened in
    // the middle and the identity at its end, their tooltips giving them whole.
    QHeaderView* header = ports_->horizontalHeader();
    auto natural = [&](int c) {
        return std::max(static_cast<const QAbstractItemView*>(ports_)->sizeHintForColumn(c),
                        header->sectionSizeHint(c));
    };
    header->resizeSection(kPort, natural(kPort));
    header->resizeSection(kState, natural(kState));
    // room is what the viewport leaves for the path and the identity together; in a narrow window
    // it can be small or negative.
    const int room = ports_->viewport()->width() - natural(kPort) - natural(kState);
    // A short device name's width plus the focus margins and 8 px: the least the path is cut to,
    // unless its own text is narrower.
    const int shortPath = ports_->fontMetrics().horizontalAdvance("/dev/ttyUSB10") +
                          2 * ports_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int wantPath = natural(kPath);
    const int wantIdentity = natural(kIdentity);
    int path = wantPath;
    // Example: room 300, wantPath 240 and wantIdentity 160 give 400 > 300, so path is 300*240/400
    // = 180 when shortPath is below that. The product is taken in 64 bits, and the max with 1
    // prevents a zero divisor.
    if (wantPath + wantIdentity > room) {
        // Too little room for both: each gets a share by what it holds, so a long path is not
        // cut to a few letters beside a column that is mostly empty.
        path = std::max(std::min(shortPath, wantPath),
                        static_cast<int>(static_cast<int64_t>(room) * wantPath /
                                         std::max(wantPath + wantIdentity, 1)));
    }
    // The stretching identity column then takes whatever width is left.
    header->resizeSection(kPath, path);
}

// Called after loading and after a search, so the form shows settings_; setting the checkbox also
// fires its toggled handler, which enables or disables the table.
void ChanfixWindow::ShowSettings() {
    baud_->setCurrentIndex(baud_->findData(settings_.BaudRate));
    parity_->setCurrentIndex(parity_->findData(settings_.Parity));
    dataBits_->setCurrentIndex(settings_.DataBits == 7 ? 0 : 1);
    stopBits_->setCurrentIndex(settings_.StopBits == loader::kTwoStopBits ? 1 : 0);
    hid_->setChecked(settings_.bBrontelK);
}

// Only the rows that ListPorts returns are rewritten, row comPort - 1 for each; setItem replaces
// and frees the cells that were there.
void ChanfixWindow::Refresh() {
    loader::PosixSerialPort port;
    for (const PortRow& row : ListPorts(port, settings_)) {
        const int r = row.comPort - 1;
        ports_->setItem(
            r, kPort,
            new QTableWidgetItem(QString::fromStdString(loader::ComPortName(row.comPort))));
        auto* path = new QTableWidgetItem(QString::fromStdString(row.path));
        path->setToolTip(path->text());  // shortened when the column is narrow
        ports_->setItem(r, kPath, path);
        auto* state = new QTableWidgetItem(loader::PortStateName(row.state));
        // A missing port keeps the default text colour; any other is coloured by StateColour from
        // whether it is free and from the table's base colour.
        if (row.state != loader::PortState::kMissing) {
            state->setForeground(ui::StateColour(row.state == loader::PortState::kFree,
                                                 ports_->palette().color(QPalette::Base)));
        }
        // Only the no-permission and busy states get a tooltip, giving the remedy or the cause.
        if (row.state == loader::PortState::kNoPermission) {
            state->setToolTip(
                "Serial ports belong to the \"dialout\" group: sudo usermod -aG dialout $USER, "
                "then log in again.");
        } else if (row.state == loader::PortState::kBusy) {
            state->setToolTip("Another program has this port open.");
        }
        ports_->setItem(r, kState, state);
    }
    // Kept in identities_, which SelectedIdentity indexes by the selected row; inventory_ says
    // where the devices are looked up.
    identities_ = loader::DescribeComPorts(inventory_, settings_, 0);
    for (const loader::ComPortIdentity& com : identities_) {
        auto* identity = new QTableWidgetItem(QString::fromStdString(com.identity));
        identity->setToolTip(identity->text());
        // A device with a stable path names it on a second tooltip line.
        if (!com.stablePath.empty()) {
            identity->setToolTip(identity->text() +
                                 QString::fromStdString("\nStable name: " + com.stablePath));
        }
        ports_->setItem(com.comPort - 1, kIdentity, identity);
    }
    // Selection follows settings_, so the saved or found port stays highlighted; the button state
    // and column widths then follow the new texts.
    SelectPort(settings_.ComNumber());
    UpdateStableNameButton();
    FitColumns();
}

void ChanfixWindow::SetInventory(loader::PortInventory inventory) {
    inventory_ = std::move(inventory);
    Refresh();
}

// Null when nothing is selected or the row lies past identities_. currentRow alone is not enough,
// since the current row stays set after clearSelection.
const loader::ComPortIdentity* ChanfixWindow::SelectedIdentity() const {
    const int row = ports_->currentRow();
    if (!ports_->selectionModel()->hasSelection() || row < 0 ||
        row >= static_cast<int>(identities_.size())) {
        return nullptr;
    }
    return &identities_[static_cast<size_t>(row)];
}

// Enabled only while no search runs, the USB keyboard box is off, and the selected identity allows
// a stable name.
void ChanfixWindow::UpdateStableNameButton() {
    const loader::ComPortIdentity* com = SelectedIdentity();
    stableName_->setEnabled(!searching_ && !hid_->isChecked() && com != nullptr &&
                            com->CanUseStableName());
}

// Writes the stable path to the ini at once, without waiting for OK; after a write error it shows
// the message and leaves the window as it was.
void ChanfixWindow::UseStableName() {
    const loader::ComPortIdentity* com = SelectedIdentity();
    if (com == nullptr || !com->CanUseStableName()) {
        return;
    }
    const int comPort = com->comPort;
    // Copied first, because Refresh replaces identities_, which com points into.
    const std::string stable = com->stablePath;
    try {
        loader::SavePortPath(iniPath_, comPort, stable);
    } catch (const std::system_error& e) {
        QMessageBox::critical(this, "Chanfix", QString::fromLocal8Bit(e.what()));
        return;
    }
    // settings_ takes the new path too, so the Refresh that follows shows it.
    settings_.SetPortPath(comPort, stable);
    Refresh();
    // Selected again because Refresh selects settings_'s COM number, which may be another port.
    SelectPort(comPort);
    status_->setText(QString::fromStdString(loader::ComPortName(comPort)) + " now names " +
                     QString::fromStdString(stable) + " in Kavlo.ini.");
}

// COM3 selects row 2; 0 and any other number out of range clear the selection instead.
void ChanfixWindow::SelectPort(int comPort) {
    if (comPort >= 1 && comPort <= loader::kMaxComPort) {
        ports_->selectRow(comPort - 1);
    } else {
        ports_->clearSelection();
    }
}

// Starts from settings_, so values the form does not show, such as the port path, carry over; the
// COM number changes only when a row is selected.
loader::PortSettings ChanfixWindow::FormSettings() const {
    loader::PortSettings s = settings_;
    const int row = ports_->currentRow();
    if (ports_->selectionModel()->hasSelection() && row >= 0) {
        s.SetComPort(row + 1);
    }
    s.BaudRate = baud_->currentData().toInt();
    s.Parity = parity_->currentData().toInt();
    s.DataBits = dataBits_->currentIndex() == 0 ? 7 : 8;
    s.StopBits = stopBits_->currentIndex() == 1 ? loader::kTwoStopBits : loader::kOneStopBit;
    s.bBrontelK = hid_->isChecked();
    return s;
}

// Every control is disabled during a search; afterwards the table is re-enabled only if the USB
// keyboard box is off.
void ChanfixWindow::SetBusy(bool busy) {
    searching_ = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{ports_, baud_, parity_, dataBits_, stopBits_,
                                                      hid_, refresh_, search_, ok_, cancel_}) {
        w->setEnabled(!busy);
    }
    if (!busy) {
        ports_->setEnabled(!hid_->isChecked());
    }
    // searching_ is already set here, so the stable-name button goes off while busy.
    UpdateStableNameButton();
    search_->setText(busy ? "Searching..." : "&Search");
    // Override cursors stack, so each SetBusy(true) must be matched by exactly one SetBusy(false),
    // as SearchDone does.
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void ChanfixWindow::Search() {
    // A second click while a search runs is ignored.
    if (searching_) {
        return;
    }
    SetBusy(true);
    status_->setText("Searching...");
    // The form is read on the GUI thread and copied into the worker, which touches no widget.
    const loader::PortSettings start = FormSettings();
    // The worker builds its own clock, serial port and HID link. It reaches the window only
    // through invokeMethod, which queues each lambda onto the window's thread.
    QThread* worker = QThread::create([this, start] {
        common::SystemClock clock;
        loader::PosixSerialPort port;
        loader::HidapiBackend backend;
        loader::HidLink hid(backend, clock);
        loader::PortSettings settings = start;
        loader::PortSettings found;
        loader::DeviceIdentity identity;
        // The search's save keeps what it found for OK; the file is written only then.
        loader::DeviceSearchLinks links{
            port, clock, hid, [&found](const loader::PortSettings& s) { found = s; },
            [this](int n) {
                // Progress for each COM number is posted to the GUI thread rather than set from
                // the worker.
                QMetaObject::invokeMethod(this, [this, n] {
                    status_->setText(
                        QString::fromStdString("Searching " + loader::ComPortName(n) + "..."));
                });
            }};
        // Blocks the worker until the search ends; found receives the settings the search would
        // have saved.
        loader::DeviceSearchResult result = loader::SearchDevice(settings, identity, links);
        // Only plain values go into the final lambda, because these locals end with the thread.
        const std::string message = result.Found() ? "" : loader::SearchFailureText(result);
        const int outcome = result.outcome;
        const int comPort = result.comPort;
        const uint8_t letter = identity.ConnectionLetter;
        QMetaObject::invokeMethod(this, [this, outcome, comPort, letter, found, message] {
            SearchDone(outcome, comPort, letter, found, message);
        });
    });
    // The thread object deletes itself once its function has returned; the window keeps no pointer
    // to it.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void ChanfixWindow::SearchDone(int outcome, int comPort, uint8_t letter,
                               const loader::PortSettings& found, const std::string& message) {
    // Runs on the GUI thread. Clearing busy first re-enables the controls before the form is
    // filled.
    SetBusy(false);
    if (outcome == loader::DeviceSearchResult::kNotFound) {
        // A failed search drops any earlier find, so Save no longer uses its letter.
        foundPort_ = 0;
        status_->setText(QString::fromStdString(message));
        return;
    }
    // A found keypad replaces settings_ whole, and the form shows it; nothing is written until OK.
    settings_ = found;
    ShowSettings();
    if (outcome == loader::DeviceSearchResult::kFoundSerial) {
        foundPort_ = comPort;
        foundLetter_ = letter;
        SelectPort(comPort);
        status_->setText(QString::fromStdString("Found the keypad on " + settings_.Port.Name() +
                                                ". OK saves it."));
    } else {
        // A USB keyboard has no COM port, so no letter is tied to one.
        foundPort_ = 0;
        status_->setText("Found the keypad as a USB keyboard (Brontel-K). OK saves it.");
    }
}

bool ChanfixWindow::Save() {
    const loader::PortSettings s = FormSettings();
    // Example: COM number 0 with the box unchecked is refused; with the box checked, any COM
    // number passes.
    if (!s.bBrontelK && (s.ComNumber() < 1 || s.ComNumber() > loader::kMaxComPort)) {
        QMessageBox::warning(this, "Chanfix", "Pick the keypad's COM port first.");
        return false;
    }
    const std::string& path = s.Port.path;
    // The letter the search heard counts only when the saved COM number equals foundPort_;
    // otherwise ComTypeFor gets 0.
    const char comType = ComTypeFor(path, s.ComNumber() == foundPort_ ? foundLetter_ : 0);
    try {
        SavePortChoice(iniPath_, s, comType);
    } catch (const std::system_error& e) {
        QMessageBox::critical(this, "Chanfix", QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

void ChanfixWindow::closeEvent(QCloseEvent* e) {
    // Closing is refused while the worker can still post back to this window.
    if (searching_) {
        e->ignore();  // the search thread still uses this window
        return;
    }
    QDialog::closeEvent(e);
}

// Escape and Cancel both end here; during a search they do nothing, for the same reason as
// closeEvent.
void ChanfixWindow::reject() {
    if (!searching_) {
        QDialog::reject();
    }
}

}  // namespace companions

#include "moc_chanfix_window.cpp"
