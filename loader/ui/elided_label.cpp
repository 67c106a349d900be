// SPDX-License-Identifier: GPL-3.0-or-later
#include "loader/ui/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace loader {

namespace {
// Room for a default device path such as /dev/ttyUSB0 and most by-id names' ends; longer
// texts are elided rather than widening the dialog.
constexpr int kPreferredWidth = 200;
constexpr int kMinimumWidth = 60;
}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::SetFullText(const QString& text) {
    full_ = text;
    setToolTip(text);
    Elide();
}

QSize ElidedLabel::sizeHint() const {
    return {kPreferredWidth, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {kMinimumWidth, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide() {
    const int room = contentsRect().width();
    setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, room));
}

}  // namespace loader

#include "moc_elided_label.cpp"
