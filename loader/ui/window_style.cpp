// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/window_style.h"

#include <QPalette>
#include <QWidget>

#include "ui_common/light_palette.h"

namespace loader {

void SetWhiteBackground(QWidget* widget) {
    // With the text colours too: a dark desktop theme would give light text on the white.
    ui::SetLightBackground(widget, Qt::white);
}

void SetBoxColor(QWidget* box, const QColor& color) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, color);
    box->setPalette(p);
}

QFont LogFont() {
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(8);
    return font;
}

QFont StatusFont() {
    return LogFont();
}

}  // namespace loader
