// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_common/light_palette.h"

#include <QWidget>

namespace ui {

QPalette LightPalette(const QColor& window) {
    // Built from a light button and window colour, Qt derives black text, white fields and
    // the light and dark shades of the frames.
    QPalette p(QColor(0xE8, 0xE8, 0xE8), window);
    p.setColor(QPalette::Highlight, QColor(0x1C, 0x3F, 0x8C));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x6E, 0x6E, 0x6E));
    p.setColor(QPalette::Link, QColor(0x00, 0x33, 0x99));
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x70, 0x70, 0x70));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x70, 0x70, 0x70));
    return p;
}

void SetLightBackground(QWidget* widget, const QColor& window) {
    widget->setPalette(LightPalette(window));
    widget->setAutoFillBackground(true);
}

}  // namespace ui
