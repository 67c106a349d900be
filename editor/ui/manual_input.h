// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <functional>
#include <optional>

#include "common/prompter.h"

class QRadioButton;
class QToolButton;

namespace editor {

// The manual input field: in decimal mode only digits pass, in hexadecimal mode only
// hexadecimal digits, made upper case. Enter in a non-empty field asks for the insert.
class ManualInputEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    void SetHexadecimal(bool hex) { hex_ = hex; }

signals:
    void EnterPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool hex_ = false;
};

// The value a manual input text stands for: a byte 0 to 255, or the message that refuses it.
struct ManualValue {
    std::optional<int> value;
    std::string error;
};
ManualValue ParseManualInput(const QString& text, bool hexadecimal);

// "Enter data manually:": the field, the insert button and the Decimal/Hexadecimal choice.
// A valid value goes to addByte, which inserts it and tells whether it was stored; the
// field is cleared only then.
class ManualInputGroup : public QGroupBox {
    Q_OBJECT
public:
    ManualInputGroup(common::Prompter& prompter, std::function<bool(int)> addByte,
                     QWidget* parent = nullptr);

    ManualInputEdit* edManualInput = nullptr;
    QToolButton* spdbtnInsert = nullptr;
    QRadioButton* rbDecimal = nullptr;
    QRadioButton* rbHexadecimal = nullptr;

    // Inserts the field's value; true when it was stored.
    bool InsertValue();

signals:
    // After a click on the insert button that inserted.
    void Inserted();

private:
    void SetMode(bool hexadecimal);

    common::Prompter& prompter_;
    std::function<bool(int)> addByte_;
};

}  // namespace editor
