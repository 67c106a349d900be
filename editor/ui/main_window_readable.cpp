// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's readable definitions: Export as text, Compare with and Print definition.
#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/atomic_file.h"
#include "editor/app/definition_diff.h"
#include "editor/files/definition_text.h"
#include "editor/ui/definition_sheet.h"
#include "editor/ui/keypad_key.h"
#include "editor/ui/main_window.h"

namespace editor {

namespace {

// Filters are written as description|pattern pairs, and several patterns inside one pair are
// separated by semicolons.
constexpr const char* kTextFilter = "Definition Text (*.txt)|*.txt";
constexpr const char* kCompareFilter =
    "Definitions (*.ckd *.txt)|*.ckd;*.txt|Custom Keyboard Definition (*.ckd)|*.ckd|Definition "
    "Text (*.txt)|*.txt";

}  // namespace

void TfrmMain::ExportAsTextClick() {
    // completeBaseName drops only the last suffix, so "pad.v2.ckd" is offered as "pad.v2.txt".
    const QString name = QFileInfo(SaveFileName()).completeBaseName() + ".txt";
    FileDialogSetup setup{"Export as text", kTextFilter, "txt",
                          QString::fromStdString(services_.folders.macroFiles), name};
    auto path = services_.fileDialogs->SaveFile(this, setup);
    // A cancelled dialog gives no path, and nothing is written.
    if (!path) {
        return;
    }
    try {
        // Any std::exception from building the text or writing the file is shown as an error, and
        // the export ends.
        common::WriteFileAtomically(path->toStdString(), DefinitionToText(model_.Content()));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
}

void TfrmMain::CompareWithClick() {
    FileDialogSetup setup{"Compare with",
                          kCompareFilter,
                          "ckd",
                          QString::fromStdString(services_.folders.macroFiles),
                          {}};
    if (auto path = services_.fileDialogs->OpenFile(this, setup)) {
        CompareWith(*path);
    }
}

void TfrmMain::ClearDifferenceMarks() {
    for (int key = 0; key < kKeyCount; ++key) {
        KeypadKey* button = KeypadButton(key);
        if (button->Differs()) {
            button->SetDiffers(false);
            button->update();
        }
    }
}

// The window's own side of a comparison or a sheet: its file's name, and a word that its
// contents are not that file's while there are changes not saved.
std::string TfrmMain::ShownDefinitionName(bool wholePath) const {
    // With wholePath the full saved path is used, which feeds the comparison and the sheet's view.
    // Without it only the file name is used, which is the sheet's file name.
    std::string name = wholePath ? SaveFileName().toStdString()
                                 : QFileInfo(SaveFileName()).fileName().toStdString();
    if (document_.ChangesPending()) {
        name += " (unsaved changes)";
    }
    return name;
}

void TfrmMain::CompareWith(const QString& path) {
    // A file that cannot be read is reported, and the earlier marks and compare dialog stay as
    // they were.
    const ViewRead other = ReadDefinitionView(path.toStdString());
    if (!other.Ok()) {
        ShowError(other.message);
        return;
    }
    const DefinitionView mine = ViewOfContent(ShownDefinitionName(true), model_.Content());
    const DefinitionDiff diff = CompareDefinitions(mine, other.view);
    // Old marks are cleared before the new ones are set, so keys that now match lose their mark.
    ClearDifferenceMarks();
    for (const Difference& d : diff.differences) {
        // A difference whose key lies outside 0 to kKeyCount - 1 sets no mark but still appears in
        // the listed text.
        if (d.key >= 0 && d.key < kKeyCount) {
            KeypadButton(d.key)->SetDiffers(true);
            KeypadButton(d.key)->update();
        }
    }
    // The marks stay, also after the list is closed, until the definition changes.
    comparedContent_ = model_.Content();

    // Only one compare dialog exists at a time. The previous one is deleted before the new one is
    // built, and deleting a null pointer does nothing.
    delete compareDialog;
    compareDialog = new QDialog(this);
    compareDialog->setWindowTitle("Compare with " + QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(compareDialog);
    const QString mineText = document_.ChangesPending()
                                 ? QString("This definition, with its unsaved changes,")
                                 : QString("This definition");
    auto* intro = new QLabel(
        diff.differences.empty()
            ? QString("No differences.")
            : QString("The keys marked red on the keypad differ. %1 is on the left of each "
                      "arrow, %2 on the right.")
                  .arg(mineText, QFileInfo(path).fileName()),
        compareDialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* list = new QPlainTextEdit(compareDialog);
    list->setObjectName("compareList");
    list->setReadOnly(true);
    list->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list->setPlainText(QString::fromStdString(DiffText(mine, other.view, diff)));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, compareDialog);
    connect(buttons, &QDialogButtonBox::rejected, compareDialog, &QDialog::reject);
    layout->addWidget(buttons);
    compareDialog->setGeometry(BesideTheKeypad(QSize(640, 360)));
    // show rather than exec makes the dialog modeless, so the definition can be edited while it is
    // open, and KeepDifferenceMarksWhileUnchanged then removes the marks.
    compareDialog->show();
}

// The wanted size is placed just right of the window. If that overflows the screen, its left edge
// goes 8 pixels right of the keypad and its width is cut to fit. For example, with the screen's
// right edge at 1919 and the keypad's at 700, left is 708 and the width is min(640, 1212) = 640. A
// rectangle that runs below the screen is moved up so its bottom meets the screen's bottom.
QRect TfrmMain::BesideTheKeypad(const QSize& wanted) const {
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    const QRect keypad(pnlKeypad->mapToGlobal(QPoint(0, 0)), pnlKeypad->size());
    const int margin = 8;
    QRect place(QPoint(frame.right() + 1, frame.top()), wanted);
    if (place.right() > area.right()) {
        // No room beside the window: over its right part, never over the keypad.
        const int left = keypad.right() + margin;
        place = QRect(QPoint(left, keypad.top()),
                      QSize(std::min(wanted.width(), area.right() - left + 1), wanted.height()));
    }
    if (place.bottom() > area.bottom()) {
        place.moveBottom(area.bottom());
    }
    return place;
}

void TfrmMain::KeepDifferenceMarksWhileUnchanged() {
    // An empty comparedContent_ means no comparison is active. Otherwise any change of content
    // drops the stored content and every mark, while equal content keeps them.
    if (comparedContent_ && !(model_.Content() == *comparedContent_)) {
        comparedContent_.reset();
        ClearDifferenceMarks();
    }
}

// Returns an empty string on success, otherwise the error text, which is the form
// SaveDocumentAndShow expects from its writer.
QString TfrmMain::WriteDefinitionSheet(const QString& path) {
    DefinitionSheet sheet;
    sheet.fileName = QString::fromStdString(ShownDefinitionName(false));
    // The sheet carries the current local time, to the minute.
    sheet.date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
    sheet.view = ViewOfContent(ShownDefinitionName(true), model_.Content());
    return WriteDefinitionPdf(path, sheet);
}

void TfrmMain::PrintDefinitionClick() {
    // For "pad.ckd" the offered name is "pad definition.pdf".
    const QString name = QFileInfo(SaveFileName()).completeBaseName() + " definition.pdf";
    // Beside the definitions, not among the key labels.
    FileDialogSetup setup{"Print definition", "Definition Sheet (*.pdf)|*.pdf", "pdf",
                          QString::fromStdString(services_.folders.macroFiles), name};
    // SaveDocumentAndShow asks for the path, calls this writer, and opens the PDF only when the
    // writer returned no error.
    SaveDocumentAndShow(setup, [this](const QString& path) { return WriteDefinitionSheet(path); });
}

}  // namespace editor
