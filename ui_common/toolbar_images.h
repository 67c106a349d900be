// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

namespace ui {

// The pictures on the two programs' tool buttons.
enum class ToolImage {
    New,
    Open,
    Save,
    SaveAs,
    Undo,
    Redo,
    Properties,
    Help,
    KeyLabels,
    Port,
    Download,
    Test,
    EraseRom,
    EraseUser,
    Exit,
    Search,
    MoreRight,  // a tool bar's overflow button, horizontal bar
    MoreDown,   // the same, vertical bar
};

// Drawn at the tool bars' size each time it is asked for (once per button): the style's
// standard icons would make each program look through the icon themes and load image plugins
// while it starts.
QIcon ToolbarImage(ToolImage image);

}  // namespace ui
