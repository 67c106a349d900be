// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/definition_sheet.h"

#include <QAbstractTextDocumentLayout>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <algorithm>

#include "common/sha256.h"
#include "editor/files/definition_text.h"
#include "editor/ui/pdf_file.h"

namespace editor {

namespace {

// Every text taken from the definition passes through here, so characters such as < and & cannot
// break the markup.
QString Html(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

// %1 receives an optional style attribute. DefinitionSheetHtml fills it with a page break for
// tables that start a new page.
const char* kKeyTableStart =
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"%1>"
    "<thead><tr><th width=\"6%\">Key</th><th width=\"10%\">Type</th><th width=\"8%\">Level</th>"
    "<th width=\"18%\">Name</th><th width=\"11%\">Repeat</th><th align=\"left\">Macro</th></tr>"
    "</thead>";

// The two rows of a key, its number and type spanning both.
QString KeyRows(const DefinitionView& view, const std::vector<LevelRow>& rows, int key) {
    QString html;
    for (int level = 0; level < kLevelCount; ++level) {
        const LevelRow* row = nullptr;
        // Nothing breaks out of this loop, so if several rows share the key and level, the last
        // one is used.
        for (const LevelRow& r : rows) {
            if (r.key == key && r.level == level) {
                row = &r;
            }
        }
        html += "<tr>";
        if (level == 0) {
            // Only the first level's row carries the key number (shown from 1) and the type, each
            // spanning two rows.
            html += "<td rowspan=\"2\" align=\"center\">" + QString::number(key + 1) +
                    "</td><td rowspan=\"2\">" + Html(KeyTypeName(view.content.keys[key].KeyType)) +
                    "</td>";
        }
        // A level with no row shows blank name and repeat cells. A level with no entries shows an
        // em dash in place of a macro.
        html += "<td align=\"center\">" + QString::number(level + 1) + "</td><td>" +
                (row ? Html(row->name) : QString()) + "</td><td align=\"center\">" +
                (row && row->autoRepeat ? "yes" : "") + "</td><td><tt>" +
                (row && !row->entries.empty() ? Html(row->notation) : QString("&mdash;")) +
                "</tt></td></tr>";
    }
    return html;
}

}  // namespace

QString DefinitionSheetHtml(const DefinitionSheet& sheet, int lastKey,
                            const std::vector<int>& pageStarts) {
    const DefinitionView& view = sheet.view;
    QString html = "<html><body style=\"font-family: 'DejaVu Sans'; font-size: 9pt\">";
    html += "<h2>Keypad definition: " + sheet.fileName.toHtmlEscaped() + "</h2>";
    // The checksum is computed over every byte of the image, and the byte count is printed next to
    // it.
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
    const std::vector<LevelRow> rows = LevelRows(view.content);
    // Clamping to kKeyCount - 1 keeps the index inside view.content.keys even when lastKey is too
    // large.
    for (int key = 0; key <= std::min(lastKey, kKeyCount - 1); ++key) {
        const bool newPage =
            std::find(pageStarts.begin(), pageStarts.end(), key) != pageStarts.end();
        // Each page start closes the running table and opens a new one, so the column header
        // repeats at the top of the page.
        if (key == 0 || newPage) {
            if (key > 0) {
                html += "</table>";
            }
            html +=
                QString(kKeyTableStart).arg(newPage ? " style=\"page-break-before: always\"" : "");
        }
        html += KeyRows(view, rows, key);
    }
    html += "</table></body></html>";
    return html;
}

QString WriteDefinitionPdf(const QString& path, const DefinitionSheet& sheet) {
    // The lambda does the drawing and returns whether it succeeded. The returned error text comes
    // from WritePdfFile.
    return WritePdfFile(path, [&sheet](QPdfWriter& writer) {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle("Keypad definition: " + sheet.fileName);
        // Laid out on the writer's own pages, so the breaks found here are the printed ones.
        QTextDocument document;
        // The paint device is set before the page size so that text is measured at the writer's
        // resolution. Page counts then match what print produces.
        document.documentLayout()->setPaintDevice(&writer);
        document.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
        // A key whose rows would run onto the next page starts that page, with the header
        // again: the levels of a key are never parted.
        std::vector<int> pageStarts;
        int pages = 1;
        // The sheet is laid out again for each extra key. If adding key k raises the page count, k
        // would start on a page mid-key, so it becomes a page start and the layout is redone.
        // Example: keys 0 to 9 fit one page and key 10 makes two, so pageStarts becomes {10}. Key
        // 0 never starts a page, because the properties sit above it.
        for (int key = 0; key < kKeyCount; ++key) {
            document.setHtml(DefinitionSheetHtml(sheet, key, pageStarts));
            if (key > 0 && document.pageCount() > pages) {
                pageStarts.push_back(key);
                document.setHtml(DefinitionSheetHtml(sheet, key, pageStarts));
            }
            // Records the count after any forced break, so the next key is compared against the
            // layout that will be printed.
            pages = document.pageCount();
        }
        // By now the last setHtml covered every key, with all page starts.
        document.print(&writer);
        return true;
    });
}

}  // namespace editor
