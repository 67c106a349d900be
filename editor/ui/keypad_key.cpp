// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/keypad_key.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

namespace editor {

namespace {

const QColor kRim(0x70, 0x70, 0x70);
const QColor kFocusRim(0xe0, 0x70, 0x00);
// Corner radius, in pixels, at the outer edge of the rim.
constexpr qreal kRadius = 3;
constexpr int kImageSize = 12;      // the level image in the top right corner
constexpr int kMarkSize = 8;        // the "differs" corner
constexpr int kSummaryPixels = 10;  // the macro's text under the number

// The face: the rounded rectangle through the middle of the rim.
QPainterPath FacePath(const QRectF& r, qreal rim) {
    // Both the face path and the arc rectangles run through the middle of the rim, half a rim
    // width in from the edge.
    const qreal half = rim / 2;
    // With a 1-pixel rim d is 5, and with the 2-pixel focus rim it is 4, so the corner keeps its
    // outer radius of 3.
    const qreal d = 2 * kRadius - rim;  // diameter of the corner arcs
    QPainterPath path;
    // Starts just after the top-left corner and runs clockwise. A negative sweep in arcTo turns
    // clockwise on screen.
    path.moveTo(r.left() + kRadius, r.top() + half);
    path.lineTo(r.right() - kRadius, r.top() + half);
    path.arcTo(r.right() - half - d, r.top() + half, d, d, 90, -90);
    path.lineTo(r.right() - half, r.bottom() - kRadius);
    path.arcTo(r.right() - half - d, r.bottom() - half - d, d, d, 0, -90);
    path.lineTo(r.left() + kRadius, r.bottom() - half);
    path.arcTo(r.left() + half, r.bottom() - half - d, d, d, 270, -90);
    path.lineTo(r.left() + half, r.top() + kRadius);
    path.arcTo(r.left() + half, r.top() + half, d, d, 180, -90);
    path.closeSubpath();
    return path;
}

// The rim: straight edges between the corners, each corner two 45 degree arcs (one from each
// edge that meets there), so the corners blend as a style sheet border's do.
void DrawRim(QPainter& p, const QRectF& r, qreal rim, const QColor& colour) {
    // The four straight rim pieces are filled rectangles that stop kRadius short of each corner;
    // the arcs below fill the corners.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(r.left() + kRadius, r.bottom() - rim, r.width() - 2 * kRadius, rim));
    p.drawRect(QRectF(r.right() - rim, r.top() + kRadius, rim, r.height() - 2 * kRadius));
    p.drawRect(QRectF(r.left(), r.top() + kRadius, rim, r.height() - 2 * kRadius));
    p.drawRect(QRectF(r.left() + kRadius, r.top(), r.width() - 2 * kRadius, rim));

    // A square cap lets each arc end overlap the adjacent rectangle, so no gap shows at the joins.
    QPen pen(colour, rim, Qt::SolidLine, Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal half = rim / 2;
    const qreal d = 2 * kRadius - rim;
    // Each rectangle is a corner circle's bounds, inset half a rim so that a pen of width rim
    // covers the outer rim band.
    const QRectF topLeft(r.left() + half, r.top() + half, d, d);
    const QRectF topRight(r.right() - 2 * kRadius + half, r.top() + half, d, d);
    const QRectF bottomLeft(r.left() + half, r.bottom() - 2 * kRadius + half, d, d);
    const QRectF bottomRight(r.right() - 2 * kRadius + half, r.bottom() - 2 * kRadius + half, d, d);
    // Angles in 1/16 degree, counter-clockwise from three o'clock.
    constexpr int k45 = 45 * 16;
    // The arcs come in pairs by edge, in the same order as the rectangles: bottom, right, left,
    // top. Each arc runs 45 degrees from where its edge meets the corner. For example, the
    // bottom-left corner gets -90 to -135 here and 180 to 225 for the left edge.
    p.drawArc(bottomLeft, -2 * k45, -k45);
    p.drawArc(bottomRight, -2 * k45, k45);
    p.drawArc(topRight, k45, -k45);
    p.drawArc(bottomRight, 7 * k45, k45);
    p.drawArc(topLeft, 3 * k45, k45);
    p.drawArc(bottomLeft, 4 * k45, k45);
    p.drawArc(topLeft, 3 * k45, -k45);
    p.drawArc(topRight, k45, k45);
}

}  // namespace

KeypadKey::KeypadKey(QWidget* parent) : QToolButton(parent) {
    // Sets the accessible description for the initial state, "empty".
    Describe();
}

void KeypadKey::SetFace(bool holdsMacro, const QString& summary) {
    // Skips re-describing and repainting when a refresh brings the same face.
    if (holdsMacro == holdsMacro_ && summary == summary_) {
        return;
    }
    holdsMacro_ = holdsMacro;
    summary_ = summary;
    Describe();
    update();
}

void KeypadKey::SetDiffers(bool differs) {
    if (differs != differs_) {
        differs_ = differs;
        Describe();
        update();
    }
}

void KeypadKey::Describe() {
    // A screen reader hears what the face shows; the tooltip gives the whole text.
    QString text = holdsMacro_ ? "holds a macro: " + summary_ : QString("empty");
    if (differs_) {
        text += ", differs";
    }
    setAccessibleDescription(text);
    // An empty key clears its tooltip.
    setToolTip(holdsMacro_ ? summary_ + "\nRight-click to set Level control" : QString());
}

QRect KeypadKey::SummaryRect() const {
    if (summary_.isEmpty()) {
        return {};
    }
    // The same inset that paintEvent uses. The summary takes the lower half, and with an odd inner
    // height it gets the extra pixel; inner height 37 gives 18 above and 19 below.
    const QRect inner = rect().adjusted(3, 2, -3, -2);
    return QRect(inner.left(), inner.top() + inner.height() / 2, inner.width(),
                 inner.height() - inner.height() / 2);
}

void KeypadKey::paintEvent(QPaintEvent*) {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The base class paintEvent is never called; the key draws its face, rim, mark, image and text
    // itself.
    const bool checked = option.state & QStyle::State_On;
    const bool focus = option.state & QStyle::State_HasFocus;
    const int rim = focus ? 2 : 1;
    const QRectF r(rect());

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Checked wins over holding a macro, which wins over empty.
    p.fillPath(FacePath(r, rim), checked ? kCheckedFace : holdsMacro_ ? kMacroFace : kFace);
    DrawRim(p, r, rim, focus ? kFocusRim : kRim);
    if (differs_) {
        // A filled right triangle with 8-pixel legs, tucked inside the rim at the top right
        // corner.
        const qreal right = r.right() - rim + 1;
        p.setPen(Qt::NoPen);
        p.setBrush(kDiffersMark);
        p.drawPolygon(QPolygonF({QPointF(right - kMarkSize, rim), QPointF(right, rim),
                                 QPointF(right, rim + kMarkSize)}));
    }
    // Antialiasing is on only for the rounded shapes; the pixmap and text are drawn without it.
    p.setRenderHint(QPainter::Antialiasing, false);

    const QRect inner = rect().adjusted(3, 2, -3, -2);
    if (!icon().isNull()) {
        // The level image, on a white ground so it also shows on the navy face.
        const QRect image(inner.right() - kImageSize + 1 - (differs_ ? kMarkSize / 2 : 0),
                          inner.top() + 1, kImageSize, kImageSize);
        if (checked) {
            p.fillRect(image.adjusted(-1, -1, 1, 1), Qt::white);
        }
        p.drawPixmap(image, icon().pixmap(kImageSize, kImageSize));
    }

    const QColor text = checked ? QColor(Qt::white) : holdsMacro_ ? QColor(Qt::black) : kEmptyText;
    QFont number = font();
    number.setBold(holdsMacro_ || checked);
    p.setFont(number);
    p.setPen(text);
    const QRect summary = SummaryRect();
    if (summary.isEmpty()) {
        // Without a summary, the number is centred in the whole inner area.
        p.drawText(inner, Qt::AlignCenter, this->text());
        return;
    }
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), inner.height() / 2), Qt::AlignCenter,
               this->text());
    QFont small = font();
    small.setPixelSize(kSummaryPixels);
    p.setFont(small);
    // On the navy face the summary is drawn in amber rather than white.
    p.setPen(checked ? kCheckedMacroText : text);
    p.drawText(summary, Qt::AlignCenter,
               QFontMetrics(small).elidedText(summary_, Qt::ElideRight, summary.width()));
}

}  // namespace editor
