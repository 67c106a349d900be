// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>

#include "tests/support/base/child_process.h"
#include "tests/support/base/temp_folder.h"

namespace testsupport {

// The text of a PDF as a reader sees it, white space made single blanks.
inline QString PdfText(const QString& path) {
    TempFolder folder;
    const ProgramRun run =
        RunProgram({"pdftotext", path.toStdString(), "-"}, folder.Path(), std::chrono::seconds(20));
    if (run.exitCode != 0) {
        return "(pdftotext did not run: install poppler-utils)";
    }
    return QString::fromStdString(run.out).simplified();
}

// The text of each page of a PDF, white space made single blanks.
inline QStringList PdfPages(const QString& path) {
    TempFolder folder;
    const ProgramRun run =
        RunProgram({"pdftotext", path.toStdString(), "-"}, folder.Path(), std::chrono::seconds(20));
    QStringList pages;
    for (const QString& page : QString::fromStdString(run.out).split('\f', Qt::SkipEmptyParts)) {
        pages << page.simplified();
    }
    return pages;
}

}  // namespace testsupport
