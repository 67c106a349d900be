// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a Markdown help document to PDF at build time: QTextDocument reads the Markdown,
// QPdfWriter writes the pages. Runs without a display.
#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kResolution = 300;  // dots per inch of the layout
constexpr double kMarginMm = 18.0;
constexpr double kBodyPoints = 10.5;
constexpr double kCodePoints = 8.5;
constexpr double kKeptWithHeadingPx = 60.0;  // about three lines of text, in layout units
// The document is laid out in screen units (96 per inch); printing scales it to the page.
constexpr double kLayoutDpi = 96.0;
constexpr double kScreenshotScale = 0.8;

// Screenshots are often larger than a page; shrink every image to fit the text width and the
// page height (in layout units), keeping its proportions.
void FitImages(QTextDocument& doc, double widthPx, double heightPx) {
    QList<QPair<QTextCursor, QTextImageFormat>> images;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) {
                continue;
            }
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QImage image =
                doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (image.isNull()) {
                std::fprintf(stderr, "render_pdf: missing image %s\n", qPrintable(format.name()));
                continue;
            }
            // Kept in the document itself: printing works on a copy that loads nothing.
            doc.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            // Screenshots are shown somewhat smaller than on screen, never wider than the text
            // nor taller than a page: what does not fit on a page would be cut off.
            const double aspect = static_cast<double>(image.height()) / image.width();
            const double width =
                std::min({widthPx, image.width() * kScreenshotScale, heightPx / aspect});
            format.setWidth(width);
            format.setHeight(width * aspect);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            images.append({cursor, format});
        }
    }
    for (auto& [cursor, format] : images) {
        cursor.setCharFormat(format);
    }
}

// Code blocks keep their lines on screen, but on paper a line longer than the text width
// would run off the page: let them wrap, and set them off from the text.
void WrapCodeBlocks(QTextDocument& doc) {
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.nonBreakableLines() && !format.hasProperty(QTextFormat::BlockCodeFence)) {
            continue;
        }
        format.setNonBreakableLines(false);
        format.setBackground(QColor(0xF0, 0xF0, 0xF0));
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        // Small enough that a line of a terminal's usual width still fits the text width.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat code;
        code.setFontPointSize(kCodePoints);
        cursor.mergeCharFormat(code);
    }
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
}

// A heading at the foot of a page, with its text on the next, starts the next page instead.
// Moving one heading moves all that follows, and the layout does not follow a format change
// in the middle of a paginated document reliably: so the first such heading is moved, the
// whole document laid out again, and so on.
bool MoveFirstOrphanHeading(QTextDocument& doc) {
    const double pageHeight = doc.pageSize().height();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlock next = block.next();
        QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() == 0 || !next.isValid() ||
            format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
            continue;
        }
        const QRectF heading = layout->blockBoundingRect(block);
        const QRectF text = layout->blockBoundingRect(next);
        // The heading and the first lines of its text (or all of a short block) together. A
        // line that did not fit is pushed to the next page inside its block: measure lines.
        double end = std::min(text.bottom(), text.top() + kKeptWithHeadingPx);
        if (next.layout() != nullptr && next.layout()->lineCount() > 0) {
            const QTextLine first = next.layout()->lineAt(0);
            const double firstTop = text.top() + first.y();
            end = std::min(text.bottom(),
                           std::max(firstTop + first.height(), firstTop + kKeptWithHeadingPx));
        }
        if (static_cast<int>(heading.top() / pageHeight) !=
            static_cast<int>((end - 1) / pageHeight)) {
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            doc.markContentsDirty(0, doc.characterCount());
            return true;
        }
    }
    return false;
}

void KeepHeadingsWithText(QTextDocument& doc) {
    while (MoveFirstOrphanHeading(doc)) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: render_pdf INPUT.md OUTPUT.pdf TITLE\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "render_pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString markdown = QString::fromUtf8(input.readAll());
    const QString output = QString::fromLocal8Bit(argv[2]);

    QTextDocument doc;
    QFont font("DejaVu Sans");
    font.setPointSizeF(kBodyPoints);
    doc.setDefaultFont(font);
    doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(input).absolutePath() + "/"));
    doc.setMarkdown(markdown);
    const QString partial = output + ".part";
    {
        QPdfWriter writer(partial);
        writer.setResolution(kResolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                              QPageLayout::Millimeter);
        writer.setTitle(QString::fromLocal8Bit(argv[3]));
        writer.setCreator("Brontel tool set");
        // The pages are laid out here, in layout units, so that printing adds no margins of
        // its own and everything measured against the page fits on it.
        const QRectF page = writer.pageLayout().paintRectPixels(kResolution);
        const QSizeF pageSize(page.width() * kLayoutDpi / kResolution,
                              page.height() * kLayoutDpi / kResolution);
        doc.setPageSize(pageSize);
        const double margin = doc.documentMargin();
        FitImages(doc, pageSize.width() - 2 * margin, pageSize.height() - 2 * margin);
        WrapCodeBlocks(doc);
        KeepHeadingsWithText(doc);
        doc.print(&writer);
    }
    // Whole or not at all: a build never sees half a document.
    std::error_code ec;
    std::filesystem::rename(partial.toStdString(), output.toStdString(), ec);
    if (ec) {
        std::fprintf(stderr, "render_pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
