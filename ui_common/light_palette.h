// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace ui {

// Text colours that stay readable (contrast at least 4.5:1) on the light backgrounds the
// windows set: red and green for states, dark grey for quiet text on sky blue.
inline const QColor kReadableRed(200, 0, 0);
inline const QColor kReadableGreen(0, 110, 0);
inline const QColor kQuietText(64, 64, 64);

// Green (ok) or red (a problem) for a state shown on background, readable on it (contrast at
// least 4.5:1): the dark shades above on a light ground, light shades on a dark one, as a dark
// desktop theme gives.
QColor StateColour(bool ok, const QColor& background);

// A complete light palette around a window colour: dark text on it, on white fields and on
// light buttons, in every colour group. A window part that sets a light background sets this
// palette, so a dark desktop theme cannot put light text on it.
QPalette LightPalette(const QColor& window = Qt::white);

// Gives the widget (and everything in it) that palette and paints its background.
void SetLightBackground(QWidget* widget, const QColor& window = Qt::white);

}  // namespace ui
