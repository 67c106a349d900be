// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/prompter.h"

class QWidget;

namespace ui {

// Message boxes of both window programs, shown with QMessageBox.
class QtPrompter : public common::Prompter {
public:
    // Boxes are centred over parent (may be null).
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Notice(const std::string& caption, const std::string& text,
                common::MessageIcon icon) override;
    common::Answer Question(const std::string& caption, const std::string& text,
                            common::MessageIcon icon) override;
    common::Answer QuestionCancelDefault(const std::string& caption, const std::string& text,
                                         common::MessageIcon icon) override;
    common::Answer YesNoCancel(const std::string& caption, const std::string& text,
                               common::MessageIcon icon) override;

private:
    QWidget* parent_;
};

}  // namespace ui
