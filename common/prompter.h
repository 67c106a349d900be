#pragma once

#include <string>

namespace common {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Yes, No };

// Every message box of both programs goes through this, so tests and the terminal can answer.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A message with an OK button.
    virtual void Notice(const std::string& caption, const std::string& text, MessageIcon icon) = 0;
    // OK and Cancel; returns Answer::Ok or Answer::Cancel.
    virtual Answer Question(const std::string& caption, const std::string& text,
                            MessageIcon icon) = 0;
    // Yes, No and Cancel; returns Answer::Yes, Answer::No or Answer::Cancel.
    virtual Answer YesNoCancel(const std::string& caption, const std::string& text,
                               MessageIcon icon) = 0;
};

}  // namespace common
