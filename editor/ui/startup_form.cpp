// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/startup_form.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace editor {

TStartupForm::TStartupForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Padwright");
    // A tool window kept on top; CustomizeWindowHint limits the frame to the title and the close
    // button named here.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // The form is not deleted when closed, so it and its buttons stay usable after close().
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* group = new QGroupBox("Would you like to read the \"Getting Started\" tutorial?", this);
    rbYes = new QRadioButton("Yes", group);
    rbLater = new QRadioButton("No (remind me later)", group);
    rbNo = new QRadioButton("No (don't show this again)", group);
    // Yes is preselected, so pressing OK alone chooses to read the tutorial.
    rbYes->setChecked(true);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(rbYes);
    groupLayout->addWidget(rbLater);
    groupLayout->addWidget(rbNo);

    btnOK = new QPushButton("OK", this);
    btnOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
    // SetFixedSize holds the dialog at its layout's size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The form is closed before Chosen is emitted, so receivers run with it already hidden;
        // closing through the title bar emits no Chosen.
        close();
        if (rbYes->isChecked()) {
            emit Chosen(Choice::Read);
        } else if (rbNo->isChecked()) {
            emit Chosen(Choice::DontShowAgain);
        } else {
            // With neither Yes nor No checked the choice is Later; the three buttons share one
            // group, so exactly one is checked.
            emit Chosen(Choice::RemindLater);
        }
    });
}

}  // namespace editor

#include "moc_startup_form.cpp"
