// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/keypad_key.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>

namespace editor {

namespace {

const QColor kFace(0xf4, 0xf4, 0xf4);
const QColor kCheckedFace(0x1c, 0x3f, 0x8c);
const QColor kRim(0x70, 0x70, 0x70);
const QColor kFocusRim(0xe0, 0x70, 0x00);
constexpr qreal kRadius = 3;

// The face: the rounded rectangle through the middle of the rim.
QPainterPath FacePath(const QRectF& r, qreal rim) {
    const qreal half = rim / 2;
    const qreal d = 2 * kRadius - rim;  // diameter of the corner arcs
    QPainterPath path;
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
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(r.left() + kRadius, r.bottom() - rim, r.width() - 2 * kRadius, rim));
    p.drawRect(QRectF(r.right() - rim, r.top() + kRadius, rim, r.height() - 2 * kRadius));
    p.drawRect(QRectF(r.left(), r.top() + kRadius, rim, r.height() - 2 * kRadius));
    p.drawRect(QRectF(r.left() + kRadius, r.top(), r.width() - 2 * kRadius, rim));

    QPen pen(colour, rim, Qt::SolidLine, Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal half = rim / 2;
    const qreal d = 2 * kRadius - rim;
    const QRectF topLeft(r.left() + half, r.top() + half, d, d);
    const QRectF topRight(r.right() - 2 * kRadius + half, r.top() + half, d, d);
    const QRectF bottomLeft(r.left() + half, r.bottom() - 2 * kRadius + half, d, d);
    const QRectF bottomRight(r.right() - 2 * kRadius + half, r.bottom() - 2 * kRadius + half, d, d);
    // Angles in 1/16 degree, counter-clockwise from three o'clock.
    constexpr int k45 = 45 * 16;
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

void KeypadKey::paintEvent(QPaintEvent*) {
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool checked = option.state & QStyle::State_On;
    const int rim = option.state & QStyle::State_HasFocus ? 2 : 1;
    const QRectF r(rect());

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(FacePath(r, rim), checked ? kCheckedFace : kFace);
    DrawRim(p, r, rim, option.state & QStyle::State_HasFocus ? kFocusRim : kRim);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Text and level image as the style lays them out, inside the rim.
    option.rect = rect().adjusted(rim, rim, -rim, -rim);
    option.palette.setColor(QPalette::ButtonText, checked ? Qt::white : Qt::black);
    style()->drawControl(QStyle::CE_ToolButtonLabel, &option, &p, this);

    // A key that differs from a compared definition: a red corner.
    if (property(kDiffersProperty).toBool()) {
        const qreal side = r.height() / 3;
        QPainterPath corner;
        corner.moveTo(r.right() - side, r.top());
        corner.lineTo(r.right(), r.top());
        corner.lineTo(r.right(), r.top() + side);
        corner.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(corner, QColor(0xd0, 0x10, 0x10));
    }
}

}  // namespace editor
