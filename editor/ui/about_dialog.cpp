// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/ui/program_version.h"

namespace editor {

namespace {

// A keypad drawn as a 4 x 6 block of keys.
QPixmap Logo() {
    // A 48 x 64 pixmap. The transparent fill leaves the area outside the rounded corners
    // see-through.
    QPixmap pixmap(48, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(166, 202, 240));
    p.setPen(QPen(QColor(0, 0, 128), 1));
    // The half-pixel offset puts the 1-pixel pen on pixel centres, so the outline stays sharp
    // inside the 48 x 64 area.
    p.drawRoundedRect(QRectF(0.5, 0.5, 47, 63), 4, 4);
    p.setBrush(Qt::white);
    for (int row = 0; row < 6; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The navy pen is still set, so every key gets an outline. The last column starts at 4
            // + 3 x 10.5 = 35.5 and ends at 43.5; the last row spans 54 to 62, both inside the 47
            // x 63 body.
            p.drawRect(QRectF(4 + col * 10.5, 4 + row * 10, 8, 8));
        }
    }
    return pixmap;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About");
    // CustomizeWindowHint with only WindowTitleHint leaves a bare title bar; OK, wired to accept,
    // closes the dialog.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);

    auto* logo = new QLabel(this);
    logo->setPixmap(Logo());
    auto* title = new QLabel("Padwright Redefinition Software for Tessel 317", this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lblVersion = new QLabel("Version x.xx", this);
    // Replaces the placeholder text with the version that GetOurVersion reports.
    lblVersion->setText("Version " + QString::fromStdString(GetOurVersion()));
    lblNotice =
        new QLabel("Free software under the GNU General Public License, version 3 or later.", this);
    btnOk = new QPushButton("OK", this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout();
    text->addWidget(title);
    text->addWidget(lblVersion);
    text->addWidget(lblNotice);
    auto* top = new QHBoxLayout();
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(text);
    // Passing this makes this the dialog's layout. The inner layouts and widgets end up owned by
    // the dialog through it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(btnOk, 0, Qt::AlignHCenter);
    // Fixes the dialog at the layout's preferred size, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace editor

#include "moc_about_dialog.cpp"
