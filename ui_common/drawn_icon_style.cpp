// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_common/drawn_icon_style.h"

#include <QApplication>

#include "ui_common/toolbar_images.h"

namespace ui {

// Only the two tool-bar extension arrows are replaced by drawn images; every other standard icon
// comes from QProxyStyle, which passes it to the style it wraps.
QIcon DrawnIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                   const QWidget* widget) const {
    switch (standardIcon) {
        case SP_ToolBarHorizontalExtensionButton:
            return ToolbarImage(ToolImage::MoreRight);
        case SP_ToolBarVerticalExtensionButton:
            return ToolbarImage(ToolImage::MoreDown);
        default:
            return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

// Each call makes a new style object and sets it for the whole application.
void UseDrawnIconStyle() {
    // The application takes ownership of the style.
    QApplication::setStyle(new DrawnIconStyle);
}

}  // namespace ui
