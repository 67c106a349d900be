// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/prompter.h"

namespace testsupport {

// Answers from a script and records what was asked; an unscripted question answers Cancel.
class ScriptedPrompter : public common::Prompter {
public:
    // One entry per call, in call order; kind tells which of the four methods was called, so a
    // test can check both what was asked and how.
    struct Record {
        enum Kind { kNotice, kQuestion, kYesNoCancel, kQuestionCancelDefault } kind;
        std::string caption;
        std::string text;
        common::MessageIcon icon;
    };

    void Push(common::Answer answer) { answers_.push_back(answer); }
    const std::vector<Record>& Records() const { return records_; }
    // Drops unused scripted answers too, so answers left over from one step cannot answer a later
    // step's questions.
    void Clear() {
        records_.clear();
        answers_.clear();
    }

    // Takes no answer from the script, so a notice between two questions does not shift which
    // pushed answer each question gets.
    void Notice(const std::string& caption, const std::string& text,
                common::MessageIcon icon) override {
        records_.push_back({Record::kNotice, caption, text, icon});
    }
    common::Answer Question(const std::string& caption, const std::string& text,
                            common::MessageIcon icon) override {
        records_.push_back({Record::kQuestion, caption, text, icon});
        return Next();
    }
    common::Answer QuestionCancelDefault(const std::string& caption, const std::string& text,
                                         common::MessageIcon icon) override {
        records_.push_back({Record::kQuestionCancelDefault, caption, text, icon});
        return Next();
    }
    common::Answer YesNoCancel(const std::string& caption, const std::string& text,
                               common::MessageIcon icon) override {
        records_.push_back({Record::kYesNoCancel, caption, text, icon});
        return Next();
    }

private:
    // Answers go first in, first out: after Push(kYes) and Push(kNo), three questions answer kYes,
    // kNo, then kCancel.
    common::Answer Next() {
        if (answers_.empty()) {
            return common::Answer::kCancel;
        }
        common::Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }

    std::vector<Record> records_;
    std::deque<common::Answer> answers_;
};

}  // namespace testsupport
