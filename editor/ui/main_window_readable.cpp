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
#include <QToolButton>
#include <QVBoxLayout>

#include "common/atomic_file.h"
#include "editor/app/definition_diff.h"
#include "editor/files/definition_text.h"
#include "editor/ui/definition_sheet.h"
#include "editor/ui/keypad_key.h"
#include "editor/ui/main_window.h"

namespace editor {

namespace {

constexpr const char* kTextFilter = "Definition Text (*.txt)|*.txt";
constexpr const char* kCompareFilter =
    "Definitions (*.ckd *.txt)|*.ckd;*.txt|Custom Keyboard Definition (*.ckd)|*.ckd|Definition "
    "Text (*.txt)|*.txt";

}  // namespace

void TfrmMain::ExportAsTextClick() {
    const QString name = QFileInfo(SaveFileName()).completeBaseName() + ".txt";
    FileDialogSetup setup{"Export as text", kTextFilter, "txt",
                          QString::fromStdString(services_.folders.macroFiles), name};
    auto path = services_.fileDialogs->SaveFile(this, setup);
    if (!path) {
        return;
    }
    try {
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

void TfrmMain::CompareWith(const QString& path) {
    const ViewRead other = ReadDefinitionView(path.toStdString());
    if (!other.Ok()) {
        ShowError(other.message);
        return;
    }
    const DefinitionView mine = ViewOfContent(SaveFileName().toStdString(), model_.Content());
    const DefinitionDiff diff = CompareDefinitions(mine, other.view);
    ClearDifferenceMarks();
    for (const Difference& d : diff.differences) {
        if (d.key >= 0 && d.key < kKeyCount) {
            KeypadButton(d.key)->SetDiffers(true);
            KeypadButton(d.key)->update();
        }
    }

    delete compareDialog;
    compareDialog = new QDialog(this);
    compareDialog->setWindowTitle("Compare with " + QFileInfo(path).fileName());
    auto* layout = new QVBoxLayout(compareDialog);
    auto* intro = new QLabel(
        diff.differences.empty()
            ? QString("No differences.")
            : QString("The keys marked red on the keypad differ. This definition is on the "
                      "left of each arrow, %1 on the right.")
                  .arg(QFileInfo(path).fileName()),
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
    compareDialog->resize(640, 360);
    // The marks stay while the list is open, so the keys can be looked at one by one.
    connect(compareDialog, &QDialog::finished, this, [this] { ClearDifferenceMarks(); });
    compareDialog->show();
}

QString TfrmMain::WriteDefinitionSheet(const QString& path) {
    DefinitionSheet sheet;
    sheet.fileName = QFileInfo(SaveFileName()).fileName();
    sheet.date = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm");
    sheet.view = ViewOfContent(SaveFileName().toStdString(), model_.Content());
    return WriteDefinitionPdf(path, sheet);
}

void TfrmMain::PrintDefinitionClick() {
    const QString name = QFileInfo(SaveFileName()).completeBaseName() + " definition.pdf";
    FileDialogSetup setup{"Print definition", "Definition Sheet (*.pdf)|*.pdf", "pdf",
                          QString::fromStdString(services_.folders.keycapLabels), name};
    SaveDocumentAndShow(setup, [this](const QString& path) { return WriteDefinitionSheet(path); });
}

}  // namespace editor
