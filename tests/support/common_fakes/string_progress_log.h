// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "common/progress_log.h"

namespace testsupport {

// Collects the text; the number of calls stands in for the bar's steps.
class StringProgressLog : public common::ProgressLog {
public:
    void LogProgress(const std::string& text) override {
        text_ += text;
        ++calls_;
    }
    const std::string& Text() const { return text_; }
    int Calls() const { return calls_; }
    void Clear() {
        text_.clear();
        calls_ = 0;
    }

private:
    std::string text_;
    int calls_ = 0;
};

}  // namespace testsupport
