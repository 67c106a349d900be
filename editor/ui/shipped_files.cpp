// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/shipped_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace editor {

QStringList ShippedFileCandidates(const QString& programFolder, const QString& relative) {
    // For programFolder "/opt/x/bin" and "Help/a.pdf" these clean to "/opt/x/bin/Help/a.pdf" and
    // "/opt/x/share/brontel/Help/a.pdf".
    QStringList candidates{QDir(programFolder).filePath(relative),
                           QDir(programFolder + "/../share/brontel").filePath(relative)};
#ifdef BRONTEL_SHARE_DIR
    candidates << QDir(BRONTEL_SHARE_DIR).filePath(relative);
#endif
    for (QString& c : candidates) {
        // cleanPath resolves the "..", so equal paths are spelled alike and removeDuplicates drops
        // the install folder when it is that same share folder.
        c = QDir::cleanPath(c);
    }
    candidates.removeDuplicates();
    return candidates;
}

QString FindShippedFile(const QString& programFolder, const QString& relative) {
    const QStringList candidates = ShippedFileCandidates(programFolder, relative);
    for (const QString& c : candidates) {
        if (QFileInfo(c).isFile()) {
            return c;
        }
    }
    // The list always holds at least one path, so front() has a value to report even when no file
    // exists.
    return candidates.front();
}

void ProvideLabelTemplate(const QString& programFolder, const QString& keycapLabelsFolder) {
    const QString source = FindShippedFile(programFolder, kLabelTemplate);
    const QString target = QDir(keycapLabelsFolder).filePath(QFileInfo(source).fileName());
    // An existing target is never overwritten, a missing labels folder is not created, and the
    // result of the copy is not checked.
    if (QFileInfo(source).isFile() && !QFileInfo::exists(target) &&
        QDir(keycapLabelsFolder).exists()) {
        QFile::copy(source, target);
    }
}

}  // namespace editor
