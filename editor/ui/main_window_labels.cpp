// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's printable key labels.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

#include "common/data_folder.h"
#include "common/profile_file.h"
#include "editor/model/key_label_text.h"
#include "editor/ui/key_label_sheet.h"
#include "editor/ui/main_window.h"

namespace editor {

namespace {

// The section and key under which the keycap size is kept in the editor ini in the data folder;
// PrintKeyLabelsClick writes them and ReadKeycapSize reads them back.
constexpr const char* kLabelsSection = "Key Labels";
constexpr const char* kKeycapSizeKey = "Keycap_Size_mm";
constexpr double kDefaultKeycapMm = 15.0;
// Characters of macro text that suit a label, per millimetre of keycap.
constexpr double kCharsPerMm = 1.6;

double ReadKeycapSize(const std::string& dataFolder) {
    common::ProfileFile ini(dataFolder + common::kEditorIniName);
    bool ok = false;
    const double mm =
        QString::fromStdString(ini.ReadString(kLabelsSection, kKeycapSizeKey, "")).toDouble(&ok);
    return ok && mm >= kMinKeycapMm && mm <= kMaxKeycapMm ? mm : kDefaultKeycapMm;
}

}  // namespace

QString TfrmMain::WriteKeyLabels(const QString& path, double keycapMm) {
    KeyLabelSheet sheet;
    sheet.keycapMm = keycapMm;
    sheet.title = "Key labels: " + QFileInfo(SaveFileName()).fileName() + "  (" +
                  QString::number(keycapMm) + " mm keycaps)";
    // The character budget grows with the keycap and the cast truncates: 15 mm gives 24
    // characters, and 17 mm gives 27.2, cut to 27.
    const size_t maxChars = static_cast<size_t>(keycapMm * kCharsPerMm);
    for (int key = 0; key < kKeyCount; ++key) {
        for (int level = 0; level < kLevelCount; ++level) {
            // Labels come from the model as it stands now, saved or not, for every key on every
            // level.
            sheet.texts[key][level] =
                QString::fromStdString(KeyLabelText(model_, key, level, maxChars));
        }
    }
    return WriteKeyLabelPdf(path, sheet);
}

void TfrmMain::PrintKeyLabelsClick() {
    const std::string& data = services_.folders.data;
    bool ok = false;
    // The stored size is the default, and the dialog keeps input within the allowed range, with
    // one decimal place and a step of 0.5.
    const double keycapMm = QInputDialog::getDouble(
        this, "Print key labels",
        "Keycap size (the label's side) in millimetres:", ReadKeycapSize(data), kMinKeycapMm,
        kMaxKeycapMm, 1, &ok, Qt::WindowFlags(), 0.5);
    if (!ok) {
        return;
    }
    // The size is stored before the file dialog, so it is kept even if the save is then cancelled.
    try {
        common::ProfileFile ini(data + common::kEditorIniName);
        ini.WriteString(kLabelsSection, kKeycapSizeKey, QString::number(keycapMm).toStdString());
        ini.Save();
    } catch (const std::exception&) {
        // Only the size for next time is lost.
    }
    // completeBaseName drops only the last extension, so a definition saved as pad.ckd suggests
    // pad labels.pdf.
    const QString name = QFileInfo(SaveFileName()).completeBaseName() + " labels.pdf";
    FileDialogSetup setup{"Save key labels", "Key Labels (*.pdf)|*.pdf", "pdf",
                          QString::fromStdString(services_.folders.keycapLabels), name};
    SaveDocumentAndShow(
        setup, [this, keycapMm](const QString& path) { return WriteKeyLabels(path, keycapMm); });
}

}  // namespace editor
