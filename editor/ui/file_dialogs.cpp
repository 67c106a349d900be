// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace editor {

QString QtFilterFromPipes(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QString pattern = parts[i + 1];
        // "*.*" misses names without a dot on systems other than Windows.
        pattern.replace("*.*", "*");
        pattern.replace(';', ' ');
        if (description.contains('(')) {
            // Qt reads the patterns from the last parentheses of the description.
            description = description.left(description.lastIndexOf('(')).trimmed();
        }
        out << QString("%1 (%2)").arg(description, pattern);
    }
    return out.join(";;");
}

namespace {

// Shows a dialog set up as asked; a typed name that does not exist is accepted in both modes
// (Open then reports nothing to load).
std::optional<QString> Run(QWidget* parent, const FileDialogSetup& setup,
                           QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent);
    dialog.setWindowTitle(setup.title);
    dialog.setNameFilter(QtFilterFromPipes(setup.filter));
    dialog.setDefaultSuffix(setup.defaultSuffix);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!setup.directory.isEmpty()) {
        dialog.setDirectory(setup.directory);
    }
    if (!setup.fileName.isEmpty()) {
        dialog.selectFile(setup.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QDir::toNativeSeparators(dialog.selectedFiles().first());
}

}  // namespace

std::optional<QString> QtFileDialogs::OpenFile(QWidget* parent, const FileDialogSetup& setup) {
    return Run(parent, setup, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogs::SaveFile(QWidget* parent, const FileDialogSetup& setup) {
    return Run(parent, setup, QFileDialog::AcceptSave);
}

}  // namespace editor
