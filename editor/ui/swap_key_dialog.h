// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QComboBox;

namespace editor {

// "Swap with key...": which key to swap the current key with.
class SwapKeyDialog : public QDialog {
    Q_OBJECT
public:
    SwapKeyDialog(int currentKey, QWidget* parent = nullptr);

    int ChosenKey() const;  // 0 to 23

    QComboBox* cboxKey = nullptr;
};

}  // namespace editor
