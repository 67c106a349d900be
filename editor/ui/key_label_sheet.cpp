// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/key_label_sheet.h"

#include <QPainter>
#include <QPdfWriter>

#include "editor/ui/pdf_file.h"

namespace editor {

namespace {

// Dots per inch for both the writer and Px. The paint rect is read at this same value, so every
// position is in these pixels.
constexpr int kResolution = 600;
constexpr double kPageMarginMm = 10.0;
constexpr double kGutterMm = 5.0;  // between labels: room for cut marks and the number
constexpr double kBlockSpacingMm = 8.0;
constexpr double kMarkLengthMm = 2.0;
constexpr double kMarkOffsetMm = 0.8;  // cut marks stop short of the label's corner
constexpr double kPaddingMm = 0.8;
constexpr double kHeadingMm = 9.0;
constexpr double kMinTextPoints = 3.5;
// Four columns and kKeyCount / kColumns rows; 24 keys give a 4 x 6 block.
constexpr int kColumns = 4;
constexpr int kRows = kKeyCount / kColumns;

double Px(double mm) {
    // Millimetres to pixels at 600 dpi: 15 mm gives 15 x 600 / 25.4 ≈ 354.3 pixels.
    return mm * kResolution / 25.4;
}

// The largest font (up to a size that suits the keycap) at which text fits the box, broken
// between words; only a word too long even at the smallest size is broken inside.
struct FittedText {
    QFont font;
    int flags = Qt::AlignCenter | Qt::TextWordWrap;
};

// First tries wrapping between words, from maxPoints down to kMinTextPoints in 0.5-point steps,
// then the same sizes wrapping anywhere. A 15 mm keycap gives maxPoints 11.25, so the tries run
// 11.25, 10.75 … 3.75. If nothing fits, the font stays at the last size tried with wrap-anywhere,
// and the text may overflow the box.
FittedText FitText(const QString& text, const QRectF& box, double maxPoints, QPainter& painter) {
    FittedText fitted;
    fitted.font = QFont("DejaVu Sans");
    for (int flags : {Qt::AlignCenter | Qt::TextWordWrap, Qt::AlignCenter | Qt::TextWrapAnywhere}) {
        for (double points = maxPoints; points >= kMinTextPoints; points -= 0.5) {
            fitted.font.setPointSizeF(points);
            painter.setFont(fitted.font);
            // The painter's font is set for each try so that boundingRect measures at that size,
            // in the writer's pixels.
            const QRectF needed = painter.boundingRect(box, flags, text);
            if (needed.width() <= box.width() && needed.height() <= box.height()) {
                fitted.flags = flags;
                return fitted;
            }
        }
    }
    fitted.flags = Qt::AlignCenter | Qt::TextWrapAnywhere;
    return fitted;
}

void DrawCutMarks(QPainter& painter, const QRectF& r) {
    const double len = Px(kMarkLengthMm);
    const double off = Px(kMarkOffsetMm);
    for (const QPointF& c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        // dx and dy point away from the label, so each mark extends the label's edge outward from
        // the corner. It spans 0.8 to 2.8 mm outside the corner and never touches the label.
        const double dx = c.x() == r.left() ? -1 : 1;
        const double dy = c.y() == r.top() ? -1 : 1;
        painter.drawLine(QPointF(c.x() + dx * off, c.y()),
                         QPointF(c.x() + dx * (off + len), c.y()));
        painter.drawLine(QPointF(c.x(), c.y() + dy * off),
                         QPointF(c.x(), c.y() + dy * (off + len)));
    }
}

void DrawLabel(QPainter& painter, const QRectF& r, int key, const QString& text, double keycapMm) {
    QPen thin(Qt::black);
    thin.setWidthF(Px(0.1));
    // Cut marks use a 0.1 mm black pen; the outline after them is a fainter 0.05 mm dotted grey.
    painter.setPen(thin);
    DrawCutMarks(painter, r);
    QPen outline(QColor(190, 190, 190));
    outline.setWidthF(Px(0.05));
    outline.setStyle(Qt::DotLine);
    painter.setPen(outline);
    painter.drawRect(r);

    QFont number("DejaVu Sans");
    number.setPointSizeF(5);
    painter.setFont(number);
    painter.setPen(QColor(120, 120, 120));
    // The key number, shown from 1, goes in a strip half a gutter tall, starting 0.3 mm below the
    // label's bottom edge.
    painter.drawText(QRectF(r.left(), r.bottom() + Px(0.3), r.width(), Px(kGutterMm / 2)),
                     Qt::AlignLeft | Qt::AlignTop, QString::number(key + 1));
    // Labels without text stop after the marks, outline and number; that is how the blank template
    // is drawn.
    if (text.isEmpty()) {
        return;
    }
    const QRectF box = r.adjusted(Px(kPaddingMm), Px(kPaddingMm), -Px(kPaddingMm), -Px(kPaddingMm));
    // The box is inset 0.8 mm on each side. The text starts at 0.75 points per millimetre of
    // keycap, so a 15 mm keycap allows 11.25 pt.
    const FittedText fitted = FitText(text, box, keycapMm * 0.75, painter);
    painter.setFont(fitted.font);
    painter.setPen(Qt::black);
    painter.drawText(box, fitted.flags, text);
}

}  // namespace

QString WriteKeyLabelPdf(const QString& path, const KeyLabelSheet& sheet) {
    return WritePdfFile(path, [&sheet](QPdfWriter& writer) {
        // The resolution is set before the painter begins, so painter coordinates use the same
        // pixels as Px.
        writer.setResolution(kResolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                              QPageLayout::Millimeter);
        writer.setTitle(sheet.title);
        QPainter painter;
        if (!painter.begin(&writer)) {
            return false;
        }
        const QRectF page = writer.pageLayout().paintRectPixels(kResolution);
        // One cell is a keycap plus a gutter: 15 + 5 = 20 mm, or about 472 pixels. A block is 4
        // cells (80 mm) wide and 9 + 6 x 20 = 129 mm tall.
        const double cell = Px(sheet.keycapMm + kGutterMm);
        const double blockWidth = kColumns * cell;
        const double blockHeight = Px(kHeadingMm) + kRows * cell;

        QFont title("DejaVu Sans");
        title.setPointSizeF(11);
        title.setBold(true);
        painter.setFont(title);
        painter.drawText(QRectF(0, 0, page.width(), Px(kHeadingMm)), Qt::AlignLeft | Qt::AlignTop,
                         sheet.title);
        // The levels side by side where the page is wide enough, else one below the other.
        double x = 0;
        double y = Px(kHeadingMm);
        // With 15 mm keycaps on A4 (190 x 277 mm inside the margins), the second level starts at x
        // = 88 mm and ends at 168 mm, beside the first. With 30 mm keycaps, blocks are 140 mm wide
        // and 219 mm tall. The second level then wraps to y = 236 mm, which overflows, so it moves
        // to a new page.
        for (int level = 0; level < kLevelCount; ++level) {
            if (level > 0) {
                x += blockWidth + Px(kBlockSpacingMm);
                if (x + blockWidth > page.width()) {
                    x = 0;
                    y += blockHeight + Px(kBlockSpacingMm);
                }
            }
            // The check y > 0 keeps a block already at the top of a page from triggering a blank
            // page. The first level starts below the title, so it may still move.
            if (y + blockHeight > page.height() && y > 0) {
                writer.newPage();
                y = 0;
            }
            QFont heading("DejaVu Sans");
            heading.setPointSizeF(9);
            painter.setFont(heading);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x, y, blockWidth, Px(kHeadingMm)),
                             Qt::AlignLeft | Qt::AlignVCenter, QString("Level %1").arg(level + 1));
            const double top0 = y + Px(kHeadingMm);
            for (int key = 0; key < kKeyCount; ++key) {
                // Each label is centred in its cell by half a gutter on every side, which leaves
                // room for the cut marks and number.
                const double left = x + (key % kColumns) * cell + Px(kGutterMm / 2);
                const double top = top0 + (key / kColumns) * cell + Px(kGutterMm / 2);
                const QRectF label(left, top, Px(sheet.keycapMm), Px(sheet.keycapMm));
                DrawLabel(painter, label, key, sheet.texts[key][level], sheet.keycapMm);
            }
        }
        // A failing end() is passed back to WritePdfFile as a failed write.
        return painter.end();
    });
}

}  // namespace editor
