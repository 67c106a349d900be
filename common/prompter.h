#pragma once

#include <deque>
#include <string>
#include <vector>

namespace common {

enum class MessageIcon { kNone, kInformation, kWarning, kError, kQuestion };
enum class Answer { kOk, kCancel, kYes, kNo };

// Every message box of both programs goes through this, so tests and the terminal can answer.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A message with an OK button.
    virtual void Notice(const std::string& caption, const std::string& text, MessageIcon icon) = 0;
    // OK and Cancel; returns Answer::kOk or Answer::kCancel.
    virtual Answer Question(const std::string& caption, const std::string& text,
                            MessageIcon icon) = 0;
    // Yes, No and Cancel; returns Answer::kYes, Answer::kNo or Answer::kCancel.
    virtual Answer YesNoCancel(const std::string& caption, const std::string& text,
                               MessageIcon icon) = 0;
};

// Answers from a script and records what was asked; an unscripted question answers Cancel.
class ScriptedPrompter : public Prompter {
public:
    struct Record {
        enum Kind { kNotice, kQuestion, kYesNoCancel } kind;
        std::string caption;
        std::string text;
        MessageIcon icon;
    };

    void Push(Answer answer) { answers_.push_back(answer); }
    const std::vector<Record>& Records() const { return records_; }
    void Clear() {
        records_.clear();
        answers_.clear();
    }

    void Notice(const std::string& caption, const std::string& text, MessageIcon icon) override {
        records_.push_back({Record::kNotice, caption, text, icon});
    }
    Answer Question(const std::string& caption, const std::string& text,
                    MessageIcon icon) override {
        records_.push_back({Record::kQuestion, caption, text, icon});
        return Next();
    }
    Answer YesNoCancel(const std::string& caption, const std::string& text,
                       MessageIcon icon) override {
        records_.push_back({Record::kYesNoCancel, caption, text, icon});
        return Next();
    }

private:
    Answer Next() {
        if (answers_.empty()) {
            return Answer::kCancel;
        }
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }

    std::vector<Record> records_;
    std::deque<Answer> answers_;
};

}  // namespace common
