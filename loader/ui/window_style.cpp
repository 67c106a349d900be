#include "loader/ui/window_style.h"

#include <QPalette>
#include <QWidget>

namespace loader {

void SetWhiteBackground(QWidget* widget) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::white);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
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
