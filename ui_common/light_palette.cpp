// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_common/light_palette.h"

#include <QWidget>
#include <cmath>

namespace ui {

namespace {

const QColor kLightGreen(0x6C, 0xD8, 0x6C);
const QColor kLightRed(0xFF, 0x8A, 0x8A);

double Channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

}  // namespace

QColor StateColour(bool ok, const QColor& background) {
    // Below this luminance light text reads better than dark.
    constexpr double kDarkGround = 0.18;
    if (Luminance(background) < kDarkGround) {
        return ok ? kLightGreen : kLightRed;
    }
    return ok ? kReadableGreen : kReadableRed;
}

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
