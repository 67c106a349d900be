// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace common {

// The loader's one progress channel. Text is 8-bit; lines begin with "\r\n" by convention,
// and an empty text only steps the progress bar.
class ProgressLog {
public:
    virtual ~ProgressLog() = default;
    virtual void LogProgress(const std::string& text) = 0;
    // Time passes in a transfer's closing steps, which log nothing: a view may show the clock
    // move on. Adds nothing to the log and moves no bar.
    virtual void Tick() {}
};

}  // namespace common
