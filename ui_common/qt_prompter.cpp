// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_common/qt_prompter.h"

#include <QMessageBox>
#include <QString>

namespace ui {

namespace {

// Maps the shared icon kinds onto QMessageBox icons, with kError becoming Critical; kNone, or any
// value outside the listed cases, leaves the switch and gives NoIcon.
QMessageBox::Icon ToQtIcon(common::MessageIcon icon) {
    switch (icon) {
        case common::MessageIcon::kInformation:
            return QMessageBox::Information;
        case common::MessageIcon::kWarning:
            return QMessageBox::Warning;
        case common::MessageIcon::kError:
            return QMessageBox::Critical;
        case common::MessageIcon::kQuestion:
            return QMessageBox::Question;
        case common::MessageIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

// Builds a modal box on the stack and runs it with exec(), which blocks until the box closes. The
// exec() result is cast back to the standard button that ended it; caption and text are converted
// from std::string with fromStdString.
QMessageBox::StandardButton Show(QWidget* parent, const std::string& caption,
                                 const std::string& text, common::MessageIcon icon,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton) {
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    buttons, parent);
    // The default button is the one that Enter presses, so it decides what a hurried keypress
    // answers.
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

void QtPrompter::Notice(const std::string& caption, const std::string& text,
                        common::MessageIcon icon) {
    // A notice offers only Ok, and which button closed it is not examined.
    Show(parent_, caption, text, icon, QMessageBox::Ok, QMessageBox::Ok);
}

common::Answer QtPrompter::Question(const std::string& caption, const std::string& text,
                                    common::MessageIcon icon) {
    auto b =
        Show(parent_, caption, text, icon, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Only Ok counts as agreement; any other result, including a box closed without pressing Ok,
    // gives kCancel.
    return b == QMessageBox::Ok ? common::Answer::kOk : common::Answer::kCancel;
}

common::Answer QtPrompter::QuestionCancelDefault(const std::string& caption,
                                                 const std::string& text,
                                                 common::MessageIcon icon) {
    // The same buttons as Question, but Cancel is the default, so pressing Enter declines.
    auto b = Show(parent_, caption, text, icon, QMessageBox::Ok | QMessageBox::Cancel,
                  QMessageBox::Cancel);
    return b == QMessageBox::Ok ? common::Answer::kOk : common::Answer::kCancel;
}

common::Answer QtPrompter::YesNoCancel(const std::string& caption, const std::string& text,
                                       common::MessageIcon icon) {
    auto b = Show(parent_, caption, text, icon,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Yes) {
        return common::Answer::kYes;
    }
    // Yes and No map to their answers; any other result, Cancel or a box closed another way, gives
    // kCancel.
    return b == QMessageBox::No ? common::Answer::kNo : common::Answer::kCancel;
}

}  // namespace ui
