// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace editor {

// The start-up notice: offers the "Getting Started" tutorial. Shown without waiting, on top
// of the main window; OK closes it and reports the choice.
class TStartupForm : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Read, RemindLater, DontShowAgain };

    explicit TStartupForm(QWidget* parent = nullptr);

    QRadioButton* rbYes = nullptr;
    QRadioButton* rbLater = nullptr;
    QRadioButton* rbNo = nullptr;
    QPushButton* btnOK = nullptr;

signals:
    void Chosen(Choice choice);
};

}  // namespace editor
