// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/swap_key_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>

#include "editor/model/keypad_types.h"

namespace editor {

SwapKeyDialog::SwapKeyDialog(int currentKey, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Swap Keys");
    cboxKey = new QComboBox(this);
    // The current key is left out so it cannot be swapped with itself; each item shows a one-based
    // number and stores the zero-based key as data, so key 0 shows as "Key 1".
    for (int key = 0; key < kKeyCount; ++key) {
        if (key != currentKey) {
            cboxKey->addItem(QString("Key %1").arg(key + 1), key);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QFormLayout(this);
    layout->addRow(QString("Swap Key %1 with:").arg(currentKey + 1), cboxKey);
    layout->addRow(buttons);
}

int SwapKeyDialog::ChosenKey() const {
    // Reads the stored key, not the row: with currentKey 2 left out, row 2 holds key 3.
    return cboxKey->currentData().toInt();
}

}  // namespace editor

#include "moc_swap_key_dialog.cpp"
