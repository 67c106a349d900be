// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace loader {

// The loader's look: white windows, sky-blue information boxes, fixed-pitch log.
inline const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

// A white window with dark text, whatever the desktop theme.
void SetWhiteBackground(QWidget* widget);
void SetBoxColor(QWidget* box, const QColor& color);
// "Courier New" 8 point, or the platform's fixed-pitch font.
QFont LogFont();
QFont StatusFont();

}  // namespace loader
