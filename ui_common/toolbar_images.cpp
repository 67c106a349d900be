// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_common/toolbar_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ui {

namespace {

// Edge length in pixels of every toolbar picture; all the coordinates below are in this 20 by 20
// space.
constexpr int kSize = 20;
const QColor kOutline(60, 60, 60);
const QColor kPaper(250, 250, 250);
const QColor kBlue(40, 90, 180);
const QColor kGreen(30, 140, 60);
const QColor kRed(190, 40, 40);
const QColor kYellow(235, 190, 70);

// Draws a sheet with its top right corner folded: the outline cuts the corner from (12.5, 1.5) to
// (16.5, 5.5), and the polyline draws the fold's inner edges. Coordinates ending in .5 put 1-pixel
// lines on pixel centres, so they stay sharp under antialiasing.
void Page(QPainter& p) {
    QPainterPath page;
    page.moveTo(4.5, 1.5);
    page.lineTo(12.5, 1.5);
    page.lineTo(16.5, 5.5);
    page.lineTo(16.5, 18.5);
    page.lineTo(4.5, 18.5);
    page.closeSubpath();
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kPaper);
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(12.5, 1.5), QPointF(12.5, 5.5), QPointF(16.5, 5.5)}));
}

// Scales a floppy disk to r: a blue body, a paper label over the lower half (inset 20% each side,
// 60% wide) and a grey shutter across the top 30%. For Save's 15-pixel square the label is 9 wide
// and 7.5 tall.
void Floppy(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kOutline, 1));
    p.setBrush(kBlue);
    p.drawRect(r);
    const double w = r.width();
    const double h = r.height();
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + w * 0.2, r.top() + h * 0.5, w * 0.6, h * 0.5));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(r.left() + w * 0.25, r.top(), w * 0.45, h * 0.3));
}

// A downward arrow whose shaft runs x 7 to 13 from y 2 to 9, widening to x 3 to 17 and ending at
// its tip (10, 16), over a base line at y 18.5. The outline is a darker shade of the fill.
void Arrow(QPainter& p, const QColor& colour) {
    QPainterPath arrow;
    arrow.moveTo(7, 2);
    arrow.lineTo(13, 2);
    arrow.lineTo(13, 9);
    arrow.lineTo(17, 9);
    arrow.lineTo(10, 16);
    arrow.lineTo(3, 9);
    arrow.lineTo(7, 9);
    arrow.closeSubpath();
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPath(arrow);
    p.drawLine(QPointF(3, 18.5), QPointF(17, 18.5));
}

// A curved arrow, pointing left (undo) or right (redo).
void Turn(QPainter& p, bool right) {
    // For redo the painter is mirrored about the picture's vertical centre line: translating by
    // kSize and then scaling x by -1 maps x to 20 - x, so the left-pointing undo drawing points
    // right. The transform stays in force for the rest of this painter's drawing.
    if (right) {
        p.translate(kSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree: the arc starts at the top (90 degrees) and sweeps
    // 200 degrees clockwise round the right side, leaving the top left free for the arrowhead.
    p.drawArc(QRectF(4, 5, 13, 11), 90 * 16, -200 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The head's tip is at (2, 5.5) and its base stands at x 9 from y 1 to 10, across the arc's
    // starting point at (10.5, 5).
    p.drawPolygon(QPolygonF({QPointF(2, 5.5), QPointF(9, 1), QPointF(9, 10)}));
}

// Two red diagonal strokes through centre, each reaching half pixels along both axes, so the cross
// fills a square of side 2 x half: 8 for EraseRom, 12 for Exit.
void Cross(QPainter& p, const QPointF& centre, double half) {
    p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

// Each case sets its own pen and brush before drawing, because the painter keeps whatever was set
// last.
void Draw(QPainter& p, ToolImage image) {
    switch (image) {
        case ToolImage::New:
            Page(p);
            break;
        case ToolImage::Open: {
            // An open folder: its back, with a tab, in a darker yellow, then the front flap as a
            // trapezoid leaning to the right over it.
            p.setPen(QPen(kOutline, 1));
            p.setBrush(kYellow.darker(115));
            p.drawPolygon(QPolygonF({QPointF(1.5, 4.5), QPointF(7.5, 4.5), QPointF(9.5, 6.5),
                                     QPointF(17.5, 6.5), QPointF(17.5, 16.5), QPointF(1.5, 16.5)}));
            p.setBrush(kYellow);
            p.drawPolygon(QPolygonF(
                {QPointF(4.5, 9.5), QPointF(19.5, 9.5), QPointF(17.5, 16.5), QPointF(1.5, 16.5)}));
            break;
        }
        case ToolImage::Save:
            Floppy(p, QRectF(2.5, 2.5, 15, 15));
            break;
        case ToolImage::SaveAs:
            // A smaller floppy in the top left, with a yellow pencil laid diagonally over the
            // bottom right corner.
            Floppy(p, QRectF(1.5, 1.5, 13, 13));
            p.setPen(QPen(kOutline, 1));
            p.setBrush(kYellow);
            p.drawPolygon(QPolygonF({QPointF(10, 17), QPointF(17, 10), QPointF(19, 12),
                                     QPointF(12, 19), QPointF(9.5, 19.5)}));
            break;
        case ToolImage::Undo:
        case ToolImage::Redo:
            Turn(p, image == ToolImage::Redo);
            break;
        case ToolImage::Properties:
            Page(p);
            p.setPen(QPen(kBlue, 1.5));
            for (double y : {7.0, 10.0, 13.0, 16.0}) {
                p.drawLine(QPointF(6.5, y), QPointF(14.5, y));
            }
            break;
        case ToolImage::Help:
        case ToolImage::Search: {
            p.setPen(QPen(kBlue.darker(130), 1));
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1.5, 1.5, 17, 17));
            QFont font = p.font();
            font.setPixelSize(14);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            // The text is centred on the whole picture over the blue disc; Help and Search differ
            // only in this text.
            p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter,
                       image == ToolImage::Help ? "?" : "...");
            break;
        }
        case ToolImage::KeyLabels: {
            p.setPen(QPen(kOutline, 1));
            p.setBrush(kPaper);
            p.drawRoundedRect(QRectF(1.5, 4.5, 17, 11), 2, 2);
            p.setPen(QPen(kBlue, 1.5));
            p.drawLine(QPointF(5, 8.5), QPointF(15, 8.5));
            p.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
            break;
        }
        case ToolImage::Port: {
            // A trapezoidal connector shell with two rows of pins, four over three, the lower row
            // offset by half a pitch.
            p.setPen(QPen(kOutline, 1));
            p.setBrush(QColor(170, 170, 180));
            p.drawPolygon(QPolygonF(
                {QPointF(1.5, 5.5), QPointF(18.5, 5.5), QPointF(16.5, 14.5), QPointF(3.5, 14.5)}));
            p.setBrush(kOutline);
            for (double x : {5.0, 8.0, 11.0, 14.0}) {
                p.drawEllipse(QPointF(x + 0.5, 8.5), 1, 1);
            }
            for (double x : {6.5, 9.5, 12.5}) {
                p.drawEllipse(QPointF(x + 0.5, 11.5), 1, 1);
            }
            break;
        }
        case ToolImage::Download:
            Arrow(p, kGreen);
            break;
        case ToolImage::Test: {
            p.setPen(QPen(kGreen.darker(140), 1));
            p.setBrush(kGreen);
            p.drawPolygon(QPolygonF({QPointF(5, 2.5), QPointF(17, 10), QPointF(5, 17.5)}));
            break;
        }
        case ToolImage::EraseRom: {
            // A dark chip body with four pins on each side, crossed out in red.
            p.setPen(QPen(kOutline, 1));
            p.setBrush(QColor(50, 50, 55));
            p.drawRect(QRectF(4.5, 3.5, 11, 13));
            for (double y : {5.5, 8.5, 11.5, 14.5}) {
                p.drawLine(QPointF(2, y), QPointF(4.5, y));
                p.drawLine(QPointF(15.5, y), QPointF(18, y));
            }
            Cross(p, QPointF(10, 10), 4);
            break;
        }
        case ToolImage::EraseUser: {
            // A grey bin with a lid and handle on top and three slats on its body.
            p.setPen(QPen(kOutline, 1));
            p.setBrush(QColor(200, 200, 205));
            p.drawRect(QRectF(3.5, 3.5, 13, 2));
            p.drawRect(QRectF(8.5, 1.5, 3, 2));
            p.drawPolygon(QPolygonF(
                {QPointF(4.5, 6.5), QPointF(15.5, 6.5), QPointF(14.5, 18.5), QPointF(5.5, 18.5)}));
            for (double x : {8.0, 10.0, 12.0}) {
                p.drawLine(QPointF(x, 9), QPointF(x, 16));
            }
            break;
        }
        case ToolImage::Exit:
            Cross(p, QPointF(10, 10), 6);
            break;
        case ToolImage::MoreDown:
            // Translating by kSize and then rotating 90 degrees sends a point (x, y) to (20 - y,
            // x), so the right-pointing chevrons drawn below point down; the case then falls
            // through to draw them.
            p.translate(kSize, 0);
            p.rotate(90);
            [[fallthrough]];
        case ToolImage::MoreRight:
            p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // Two chevrons, each 4 pixels wide and 10 tall, starting at x 5 and x 11.
            for (double x : {5.0, 11.0}) {
                p.drawPolyline(QPolygonF({QPointF(x, 5), QPointF(x + 4, 10), QPointF(x, 15)}));
            }
            break;
    }
}

}  // namespace

QIcon ToolbarImage(ToolImage image) {
    QPixmap pixmap(kSize, kSize);
    // A new pixmap's content is undefined; filling it with transparent leaves everything around
    // the drawing see-through.
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own scope so that it ends painting before the pixmap is wrapped
        // in the icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        Draw(p, image);
    }
    return QIcon(pixmap);
}

}  // namespace ui
