// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace editor {

// "About": product line, program version and the licence notice.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* lblVersion = nullptr;
    QLabel* lblNotice = nullptr;  // names the licence
    QPushButton* btnOk = nullptr;
};

}  // namespace editor
