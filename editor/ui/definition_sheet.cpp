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
    // One row per key, its levels in a table of their own inside it: a page break never
    // falls between the levels of a key. The header row repeats on every page.
    const char* levelColumns[] = {"8%", "22%", "10%", "60%"};
    const auto levelCells = [&levelColumns](const QString& level, const QString& name,
                                            const QString& repeat, const QString& macro,
                                            const char* tag) {
        const QString t = tag;
        return "<" + t + " width=\"" + levelColumns[0] + "\" align=\"center\">" + level + "</" + t +
               "><" + t + " width=\"" + levelColumns[1] + "\" align=\"left\">" + name + "</" + t +
               "><" + t + " width=\"" + levelColumns[2] + "\" align=\"center\">" + repeat + "</" +
               t + "><" + t + " width=\"" + levelColumns[3] + "\" align=\"left\">" + macro + "</" +
               t + ">";
    };
    html +=
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">"
        "<thead><tr><th width=\"6%\">Key</th><th width=\"10%\">Type</th>"
        "<th width=\"84%\"><table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr>" +
        levelCells("Level", "Name", "Repeat", "Macro", "th") + "</tr></table></th></tr></thead>";
    const std::vector<LevelRow> rows = LevelRows(view.content);
    for (int key = 0; key < kKeyCount; ++key) {
        html += "<tr><td align=\"center\">" + QString::number(key + 1) + "</td><td>" +
                Html(KeyTypeName(view.content.keys[key].KeyType)) +
                "</td><td><table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">";
        for (int level = 0; level < kLevelCount; ++level) {
            const LevelRow* row = nullptr;
            for (const LevelRow& r : rows) {
                if (r.key == key && r.level == level) {
                    row = &r;
                }
            }
            html += "<tr>" +
                    levelCells(QString::number(level + 1), row ? Html(row->name) : QString(),
                               row && row->autoRepeat ? "yes" : "",
                               "<tt>" +
                                   (row && !row->entries.empty() ? Html(row->notation)
                                                                 : QString("&mdash;")) +
                                   "</tt>",
                               "td") +
                    "</tr>";
        }
        html += "</table></td></tr>";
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
