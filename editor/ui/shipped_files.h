// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace editor {

// Files that come with the programs (help documents, the blank key label template), by
// their path below the editor's folder ("Help/Getting Started.pdf"). Looked up next to the
// editor first, then in the share folder beside its bin folder, then in the share folder it
// was installed to.
QStringList ShippedFileCandidates(const QString& programFolder, const QString& relative);
// The first candidate that exists; the first one (next to the editor) when none does.
QString FindShippedFile(const QString& programFolder, const QString& relative);

inline constexpr const char* kLabelTemplate = "Keycap_Labels/Blank Keycap Labels.pdf";

// Puts the blank label template into the user's keycap labels folder when it is not there.
// Quietly does nothing when the template cannot be found or copied.
void ProvideLabelTemplate(const QString& programFolder, const QString& keycapLabelsFolder);

}  // namespace editor
