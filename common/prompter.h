// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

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
    // OK and Cancel about going on with something broken (sending a cut or foreign image):
    // Cancel is the default, so Enter does not send it. Returns Answer::kOk or Answer::kCancel.
    virtual Answer QuestionCancelDefault(const std::string& caption, const std::string& text,
                                         MessageIcon icon) {
        return Question(caption, text, icon);
    }
    // A question with a line of our own after its text (what a command expects, say), shown
    // apart from it; a prompter that has no place for it asks the question alone.
    virtual Answer QuestionWithNote(const std::string& caption, const std::string& text,
                                    const std::string& note, MessageIcon icon) {
        (void)note;
        return Question(caption, text, icon);
    }
};

}  // namespace common
