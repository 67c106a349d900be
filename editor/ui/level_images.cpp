// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/level_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace editor {

namespace {

constexpr int kSize = 16;

// A broad upward arrow: the key shifts the level while held.
QIcon ShiftImage() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(8, 1);
    arrow.lineTo(15, 8);
    arrow.lineTo(11, 8);
    arrow.lineTo(11, 15);
    arrow.lineTo(5, 15);
    arrow.lineTo(5, 8);
    arrow.lineTo(1, 8);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0, 0, 160));
    return QIcon(pixmap);
}

// Two arrows in a circle: the key toggles the level when released.
QIcon ToggleImage() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour(160, 0, 0);
    p.setPen(QPen(colour, 2));
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(15, 4), QPointF(10, 7)}));
    p.drawPolygon(QPolygonF({QPointF(6, 9), QPointF(1, 12), QPointF(6, 15)}));
    return QIcon(pixmap);
}

}  // namespace

std::array<QIcon, 3> MakeLevelImages() {
    return {QIcon(), ShiftImage(), ToggleImage()};
}

}  // namespace editor
