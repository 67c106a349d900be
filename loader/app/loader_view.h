// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "common/progress_log.h"
#include "loader/app/progress_bar.h"
#include "loader/app/target_panel.h"

namespace loader {

// What every view of the loader shows: the log lines (LogProgress, the one progress channel)
// and the bar under them. The window, kavlo-cli's terminal and the tests implement it.
class LoaderView : public common::ProgressLog {
public:
    // The bar changed: enabled, maximum or position.
    virtual void ShowProgress(const ProgressBar& bar) = 0;
    // How long the transfer about to start is expected to take. Shown outside the log, whose
    // texts are the system's own: beside the bar, or on a status line of its own.
    virtual void ShowEstimate(int64_t /*expectedMs*/) {}
};

// What only a window shows besides: a log that commands clear, and the panel with the tool
// buttons and the busy state. Each call draws at once: the commands keep the thread busy.
class WindowView : public LoaderView {
public:
    virtual void ClearLog() = 0;
    virtual void ShowPanel(const TargetPanel& panel) = 0;
};

}  // namespace loader
