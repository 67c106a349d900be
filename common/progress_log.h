#pragma once

#include <string>

namespace common {

// The loader's one progress channel. Text is 8-bit; lines begin with "\r\n" by convention,
// and an empty text only steps the progress bar.
class ProgressLog {
public:
    virtual ~ProgressLog() = default;
    virtual void LogProgress(const std::string& text) = 0;
};

// Collects the text; the number of calls stands in for the bar's steps.
class StringProgressLog : public ProgressLog {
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

}  // namespace common
