// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "editor/ui/main_window.h"

namespace editor {

class TStartupForm;

struct EditorStartup {
    std::unique_ptr<TfrmMain> mainWindow;
    TStartupForm* notice = nullptr;  // owned by the main window; null when turned off
};

// The editor's start-up: creates the folders below dataFolder (reporting those that cannot
// be made), reads Padwright317.ini, prepares the start-up notice unless it is turned off and
// creates the main window with the command line. Nothing is shown yet: show the main window,
// then the notice.
EditorStartup StartEditor(EditorServices services, const std::string& dataFolder,
                          const QStringList& arguments);

}  // namespace editor
