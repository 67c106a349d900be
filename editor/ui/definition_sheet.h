// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "editor/app/definition_view.h"

namespace editor {

// The printed definition sheet: the file's name, the date and the image checksum at the top,
// the global properties, then every key and level in the macro notation.
struct DefinitionSheet {
    QString fileName;
    QString date;
    DefinitionView view;
};

// The sheet as HTML (what the PDF shows), keys 0 to lastKey; each key of pageStarts begins a
// new page with the column header.
QString DefinitionSheetHtml(const DefinitionSheet& sheet, int lastKey = kKeyCount - 1,
                            const std::vector<int>& pageStarts = {});

// Writes the sheet as a PDF (A4); the file is written whole or not at all. Returns an error
// text, empty on success.
QString WriteDefinitionPdf(const QString& path, const DefinitionSheet& sheet);

}  // namespace editor
