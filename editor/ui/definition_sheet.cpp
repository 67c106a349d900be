// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/definition_sheet.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include "common/sha256.h"
#include "editor/files/definition_text.h"
#include "editor/ui/pdf_file.h"

namespace editor {

namespace {

QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

QString DefinitionSheetHtml(const DefinitionSheet& sheet) {
    const DefinitionView& view = sheet.view;
    QString html = "<html><body style=\"font-family: 'DejaVu Sans'; font-size: 9pt\">";
    html += "<h2>Keypad definition: " + sheet.fileName.toHtmlEscaped() + "</h2>";
    html += "<p>Printed " + sheet.date.toHtmlEscaped() +
            "<br>Image: " + QString::number(view.image.size()) + " bytes, SHA-256 <tt>" +
            QString::fromStdString(common::Sha256Hex(view.image.data(), view.image.size())) +
            "</tt></p>";
    html += "<table cellspacing=\"0\" cellpadding=\"2\">";
    for (const PropertyText& property : PropertyTexts(view.content.properties)) {
        html +=
            "<tr><td>" + Html(property.label) + "</td><td>" + Html(property.Shown()) + "</td></tr>";
    }
    html += "</table><br>";
    html +=
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
        "<tr><th>Key</th><th>Type</th><th>Level</th><th>Name</th><th>Repeat</th>"
        "<th align=\"left\">Macro</th></tr>";
    const std::vector<LevelRow> rows = LevelRows(view.content);
    for (int key = 0; key < kKeyCount; ++key) {
        for (int level = 0; level < kLevelCount; ++level) {
            const LevelRow* row = nullptr;
            for (const LevelRow& r : rows) {
                if (r.key == key && r.level == level) {
                    row = &r;
                }
            }
            html += "<tr><td align=\"center\">" +
                    (level == 0 ? QString::number(key + 1) : QString()) + "</td><td>" +
                    (level == 0 ? Html(KeyTypeName(view.content.keys[key].KeyType)) : QString()) +
                    "</td><td align=\"center\">" + QString::number(level + 1) + "</td><td>" +
                    (row ? Html(row->name) : QString()) + "</td><td align=\"center\">" +
                    (row && row->autoRepeat ? "yes" : "") + "</td><td><tt>" +
                    (row && !row->entries.empty() ? Html(row->notation) : QString("&mdash;")) +
                    "</tt></td></tr>";
        }
    }
    html += "</table></body></html>";
    return html;
}

QString WriteDefinitionPdf(const QString& path, const DefinitionSheet& sheet) {
    return WritePdfFile(path, [&sheet](QPdfWriter& writer) {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle("Keypad definition: " + sheet.fileName);
        QTextDocument document;
        document.setHtml(DefinitionSheetHtml(sheet));
        document.print(&writer);
        return true;
    });
}

}  // namespace editor
