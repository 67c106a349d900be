// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace ui {

// The application's own style, except that the tool bars' overflow arrows are drawn rather
// than read from an image file: reading one makes Qt load every image format plugin while
// the program starts, a good part of its start-up time.
class DrawnIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Puts DrawnIconStyle in place; call right after the application object is made.
void UseDrawnIconStyle();

}  // namespace ui
