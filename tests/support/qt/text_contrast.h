// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QStringList>

class QWidget;

namespace ui::test {

// The palette of a dark desktop theme: light text on dark grounds.
QPalette DarkDesktopPalette();

// Contrast ratio of two colours by their relative luminance (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// The contrast of the text drawn in an area of an image: the colour that covers most of the
// area is the background, the pixel furthest from it is the text. 1 when nothing is drawn.
double TextContrast(const QImage& image, const QRect& area);

// Renders the window as it is shown and measures every text in it: labels, button captions,
// check box and radio button texts, edit fields, tab texts, group box titles and the cells of
// tables. Disabled controls are left out. Returns one line per text below minimum.
QStringList UnreadableTexts(QWidget* window, double minimum = 4.5);

// Shows the window, waits until it is on screen and returns UnreadableTexts of it.
QStringList UnreadableTextsShown(QWidget* window);

}  // namespace ui::test
