// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/tester/verify_panel.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/clock.h"
#include "common/data_folder.h"
#include "editor/files/definition_file.h"
#include "ui_common/light_palette.h"
#include "ui_common/wrapping_label.h"

namespace companions {

namespace {

// Every 50 ms Tick asks the session whether a press has finished. Restart and AskAgain start this
// timer.
constexpr int kTickMs = 50;
// Upper bound of the tolerance spin box.
constexpr int kMaxToleranceMs = 1000;

// Column order of the results table. kColumns counts the columns and sizes the cell array in
// FillRow.
enum Column { kKey, kLevel, kName, kResult, kExpected, kReceived, kColumns };

}  // namespace

VerifyPanel::VerifyPanel(QWidget* parent, NowMs now)
    : QGroupBox("Verify a definition", parent), now_(std::move(now)) {
    // Without a clock function the system clock is used, the same one TesterWindow stamps
    // keystrokes with. Tests can pass their own.
    if (!now_) {
        now_ = [] { return common::SystemClock().NowMs(); };
    }
    file_ = new ui::WrappingLabel(this);
    file_->SetFullText("No definition loaded.");
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file_->setFocusPolicy(Qt::NoFocus);
    auto* open = new QPushButton("&Open definition…", this);
    start_ = new QPushButton("&Start again", this);
    skip_ = new QPushButton("S&kip key", this);
    again_ = new QPushButton("&Ask again", this);
    again_->setToolTip("Ask for the selected key and level again");
    save_ = new QPushButton("Sa&ve report…", this);
    tolerance_ = new QSpinBox(this);
    tolerance_->setRange(0, kMaxToleranceMs);
    tolerance_->setSingleStep(10);
    // Starts at VerifyOptions' default. A change applies only when Restart builds a new session.
    tolerance_->setValue(VerifyOptions{}.toleranceMs);
    tolerance_->setSuffix(" ms");
    tolerance_->setToolTip("How far a measured pause may be from the macro's delay");
    // The keypad's keystrokes must not land on the buttons or change the tolerance: the
    // tolerance is set with the mouse (its arrows or the wheel).
    for (QWidget* w :
         std::initializer_list<QWidget*>{open, start_, skip_, again_, save_, tolerance_}) {
        w->setFocusPolicy(Qt::NoFocus);
    }

    instruction_ = new QLabel(this);
    instruction_->setWordWrap(true);
    QFont big = instruction_->font();
    // The instruction is 1.3 times the normal size and bold. It keeps two lines plus 8 px, so the
    // layout does not jump when the text wraps or gains " Listening…".
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    instruction_->setFont(big);
    instruction_->setMinimumHeight(instruction_->fontMetrics().height() * 2 + 8);

    // Read-only, with single whole-row selection. The selected row is what Ask again redoes, and
    // ShowSession selects the current step.
    results_ = new QTableWidget(0, kColumns, this);
    results_->setHorizontalHeaderLabels(
        {"Key", "Level", "Name", "Result", "Expected", "Received / first difference"});
    results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    results_->setSelectionBehavior(QAbstractItemView::SelectRows);
    results_->setSelectionMode(QAbstractItemView::SingleSelection);
    results_->setFocusPolicy(Qt::NoFocus);
    results_->verticalHeader()->setVisible(false);
    results_->horizontalHeader()->setStretchLastSection(true);
    results_->setWordWrap(false);
    results_->setTextElideMode(Qt::ElideRight);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file_, 1);
    fileRow->addWidget(open);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(skip_);
    buttons->addWidget(again_);
    buttons->addStretch(1);
    buttons->addWidget(new QLabel("Pause tolerance:", this));
    buttons->addWidget(tolerance_);
    buttons->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(instruction_);
    layout->addLayout(buttons);
    layout->addWidget(results_, 1);

    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &VerifyPanel::Tick);
    connect(open, &QPushButton::clicked, this, &VerifyPanel::OpenDefinition);
    connect(start_, &QPushButton::clicked, this, &VerifyPanel::Restart);
    // Skip moves the session past the current step. ShowSession then redraws the instruction and
    // table.
    connect(skip_, &QPushButton::clicked, this, [this] {
        if (session_) {
            session_->Skip();
            ShowSession();
        }
    });
    // With no selection currentRow is -1, which AskAgain ignores.
    connect(again_, &QPushButton::clicked, this, [this] { AskAgain(results_->currentRow()); });
    connect(save_, &QPushButton::clicked, this, &VerifyPanel::SaveReport);
    // Shows the empty state: an instruction to open a file, and every session button disabled.
    ShowSession();
}

VerifyPanel::~VerifyPanel() = default;

bool VerifyPanel::LoadDefinition(const QString& path) {
    auto model = std::make_unique<editor::TKeypadClass>();
    // Read into a fresh model. On failure the old model and session are dropped too, so the panel
    // never goes on checking a file other than the one it names.
    editor::FileResult result = editor::LoadDefinitionFile(*model, path.toStdString());
    if (!result.Ok()) {
        // A missing file gets a plain reason; other failures show the loader's message.
        const QString why = result.status == editor::FileResult::kNotFound
                                ? "there is no such file"
                                : QString::fromStdString(result.message);
        file_->SetFullText("Cannot read " + QDir::toNativeSeparators(path) + ": " + why);
        session_.reset();
        model_.reset();
        ShowSession();
        return false;
    }
    path_ = path;
    model_ = std::move(model);
    // The file's modification time shows which saved version is being checked.
    file_->SetFullText("Definition: " + QDir::toNativeSeparators(path) + "  (saved " +
                       QFileInfo(path).lastModified().toString("yyyy-MM-dd HH:mm") + ")");
    Restart();
    return true;
}

void VerifyPanel::Restart() {
    // Nothing to restart before a definition has loaded.
    if (!model_) {
        return;
    }
    VerifyOptions options;
    options.toleranceMs = tolerance_->value();
    // A new session with the spin box's current tolerance replaces any earlier one and its
    // results.
    session_ = std::make_unique<VerifySession>(*model_, options);
    ShowSession();
    timer_->start();
    // Asks the window for the focus, so keyboard-mode keystrokes reach Receive.
    emit Listening();
}

void VerifyPanel::SetTolerance(int ms) {
    tolerance_->setValue(ms);
}

void VerifyPanel::AskAgain(int row) {
    // With no session, or no selected row (-1), nothing happens.
    if (session_ && row >= 0) {
        session_->Redo(row);
        ShowSession();
        timer_->start();
        emit Listening();
    }
}

void VerifyPanel::Receive(uint8_t byte, int64_t atMs) {
    // Bytes are dropped when no definition is loaded or every step has been judged.
    if (!session_ || session_->Done()) {
        return;
    }
    // Only the first byte of a press changes the instruction. Later bytes of the same press cost
    // no label update.
    const bool first = !session_->Listening();
    session_->Receive(byte, atMs);
    if (first) {
        instruction_->setText(Instruction() + "  Listening…");
    }
}

void VerifyPanel::Tick() {
    // Poll returns true when it judged something. Only then are the instruction and table redrawn.
    if (session_ && session_->Poll(now_())) {
        ShowSession();
    }
}

QString VerifyPanel::Instruction() const {
    if (!session_) {
        return "Open a definition (.ckd) to check what each key sends.";
    }
    return QString::fromStdString(session_->Instruction());
}

QString VerifyPanel::ReportText() const {
    if (!session_) {
        return {};
    }
    // Stamped with the time of the call, so each saved report shows when it was made.
    const QString when = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
    return QString::fromStdString(
        session_->Report(QDir::toNativeSeparators(path_).toStdString(), when.toStdString()));
}

void VerifyPanel::ShowSession() {
    instruction_->setText(Instruction());
    // Skip works only while steps are left. Start again, Ask again and Save stay available after
    // the end.
    const bool running = session_ && !session_->Done();
    skip_->setEnabled(running);
    start_->setEnabled(session_ != nullptr);
    again_->setEnabled(session_ != nullptr && !session_->Steps().empty());
    save_->setEnabled(session_ != nullptr && !session_->Steps().empty());
    // All rows are rebuilt from the session's steps on each call, so no results from an older
    // session remain.
    const int rows = session_ ? static_cast<int>(session_->Steps().size()) : 0;
    results_->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        FillRow(row);
    }
    if (running) {
        // Selecting the current step makes Ask again default to the key being asked.
        results_->selectRow(session_->Current());
    }
    FitColumns();
}

void VerifyPanel::FitColumns() {
    // The short columns as their contents; the expected bytes of a long macro at most a third
    // of the view (cut short, whole in their tooltip), so that the result's reason, last, is
    // always in view.
    results_->resizeColumnsToContents();
    const int view = results_->viewport()->width();
    // The cap is a third of the viewport, but never below 12 average characters. A 900 px view
    // with 7 px characters caps at 300 px; a 240 px view caps at 84 px, not 80.
    const int expectedAtMost = std::max(view / 3, results_->fontMetrics().averageCharWidth() * 12);
    if (results_->columnWidth(kExpected) > expectedAtMost) {
        results_->setColumnWidth(kExpected, expectedAtMost);
    }
    // Set again after resizeColumnsToContents, so the reason column takes the remaining width.
    results_->horizontalHeader()->setStretchLastSection(true);
}

void VerifyPanel::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // The cap depends on the width, so it is recomputed on every resize.
    FitColumns();
}

void VerifyPanel::FillRow(int row) {
    const VerifyStep& step = session_->Steps()[row];
    const int pacing = session_->PacingMs();
    const int tolerance = session_->Options().toleranceMs;
    QString received;
    // Failed and skipped steps show the session's reason. Others show any received bytes, rendered
    // with the pacing and tolerance.
    if (step.status == StepStatus::kFailed || step.status == StepStatus::kSkipped) {
        received = QString::fromStdString(step.detail);
    } else if (!step.received.empty()) {
        received = QString::fromStdString(ReceivedText(step.received, pacing, tolerance));
    }
    const QString cells[kColumns] = {
        QString::number(step.key + 1),
        QString::number(step.level + 1),
        QString::fromStdString(step.name),
        step.status == StepStatus::kWaiting && row == session_->Current()
            ? QString("press now")
            : QString(StepStatusName(step.status)),
        QString::fromStdString(ExpectedText(step.expected, pacing)),
        received,
    };
    for (int c = 0; c < kColumns; ++c) {
        // New items for every cell on each redraw; QTableWidget::setItem takes ownership.
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == kResult &&
            (step.status == StepStatus::kPassed || step.status == StepStatus::kFailed)) {
            // The colour is chosen against the table's Base colour, the cell background.
            item->setForeground(ui::StateColour(step.status == StepStatus::kPassed,
                                                results_->palette().color(QPalette::Base)));
        }
        if (c == kExpected) {
            // The whole expected text goes in the tooltip, since FitColumns may cut the column
            // short.
            item->setToolTip(cells[c]);
        }
        // A failed row shows the first difference, so the full received bytes go in its tooltip.
        if (step.status == StepStatus::kFailed && c == kReceived) {
            item->setToolTip("Received: " + QString::fromStdString(
                                                ReceivedText(step.received, pacing, tolerance)));
        }
        results_->setItem(row, c, item);
    }
}

void VerifyPanel::OpenDefinition() {
    // The dialog starts in the macro files folder under the data folder.
    const QString start = QString::fromStdString(common::DataFolder()) + common::kMacroFilesFolder;
    const QString path = QFileDialog::getOpenFileName(this, "Open definition", start,
                                                      "Custom Keyboard Definition (*.ckd)");
    // Cancelling gives an empty path and changes nothing.
    if (!path.isEmpty()) {
        LoadDefinition(path);
    }
}

void VerifyPanel::SaveReport() {
    if (!session_) {
        return;
    }
    // The suggested name sits beside the definition: "Pad.v2.ckd" gives "Pad.v2 key test.txt",
    // since completeBaseName drops only the last suffix.
    const QString suggested = QFileInfo(path_).absoluteDir().filePath(
        QFileInfo(path_).completeBaseName() + " key test.txt");
    const QString target =
        QFileDialog::getSaveFileName(this, "Save report", suggested, "Text files (*.txt)");
    if (target.isEmpty()) {
        return;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier report as
    // it was.
    QSaveFile file(target);
    const QByteArray text = ReportText().toUtf8();
    // A short write also counts as a failure, and errorString gives the reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        QMessageBox::critical(
            this, "Save report",
            "Could not write " + QDir::toNativeSeparators(target) + ": " + file.errorString());
    }
}

}  // namespace companions

#include "moc_verify_panel.cpp"
