// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/manual_input.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace editor {

namespace {

// Field lengths: three digits reach 255 in decimal, and two hexadecimal digits reach FF, which is
// also 255.
constexpr int kDecimalLength = 3;
constexpr int kHexLength = 2;

// Empty text is refused, so an empty field never counts as a value. Base 10 accepts only 0 to 9,
// and any other base accepts hexadecimal digits of either case.
bool AllDigits(const QString& text, int base) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        const bool ok =
            base == 10 ? (c >= '0' && c <= '9') : QString("0123456789ABCDEFabcdef").contains(c);
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

void ManualInputEdit::keyPressEvent(QKeyEvent* e) {
    // The field always consumes Enter, even when it is empty, so Enter never reaches a default
    // button. Only a non-empty field asks for the insert.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!text().isEmpty()) {
            emit EnterPressed();
        }
        return;
    }
    const QString t = e->text();
    if (t.isEmpty() || e->key() == Qt::Key_Backspace || t[0] < QChar(32) ||
        (e->modifiers() & Qt::ControlModifier)) {
        // Editing and navigation keys, and shortcuts such as paste, work as usual.
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Any other printable character is dropped unless it is a digit or, in hexadecimal mode, a
    // letter A to F. A lower-case letter is inserted in upper case, so typing "ab" shows "AB".
    const QChar c = t[0];
    if (c >= '0' && c <= '9') {
        QLineEdit::keyPressEvent(e);
    } else if (hex_ && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
        insert(QString(c.toUpper()));
    }
}

ManualValue ParseManualInput(const QString& text, bool hexadecimal) {
    if (hexadecimal) {
        // Two hexadecimal digits can't go above FF, so no range check is needed. "1G" fails the
        // digit check and "100" fails the length check.
        if (text.size() > kHexLength || !AllDigits(text, 16)) {
            return {std::nullopt, "'" + text.toStdString() + "' is not a valid hexadecimal value."};
        }
        return {text.toInt(nullptr, 16), {}};
    }
    if (!AllDigits(text, 10)) {
        return {std::nullopt, "'" + text.toStdString() + "' is not a valid integer value."};
    }
    // Decimal length isn't checked here: "300" passes the digit check, then 300 >= 256 gives
    // "Value exceeds 255".
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v >= 256) {  // only digits here, so a failed conversion is a huge number
        return {std::nullopt, "Value exceeds 255 (decimal)."};
    }
    return {v, {}};
}

ManualInputGroup::ManualInputGroup(common::Prompter& prompter, std::function<bool(int)> addByte,
                                   QWidget* parent)
    : QGroupBox(parent), prompter_(prompter), addByte_(std::move(addByte)) {
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Enter data"), 0, 0);
    layout->addWidget(new QLabel("manually:"), 1, 0);
    edManualInput = new ManualInputEdit(this);
    edManualInput->setMaxLength(kDecimalLength);
    edManualInput->setFixedWidth(40);
    spdbtnInsert = new QToolButton(this);
    spdbtnInsert->setText("Insert");
    // The button takes no focus, so clicking it leaves the cursor in the field.
    spdbtnInsert->setFocusPolicy(Qt::NoFocus);
    rbDecimal = new QRadioButton("Decimal", this);
    rbHexadecimal = new QRadioButton("Hexadecimal", this);
    rbDecimal->setChecked(true);
    layout->addWidget(edManualInput, 0, 1);
    layout->addWidget(spdbtnInsert, 1, 1);
    layout->addWidget(rbDecimal, 0, 2);
    layout->addWidget(rbHexadecimal, 1, 2);

    // Enter inserts without emitting Inserted. Only a successful click on the button emits it.
    connect(edManualInput, &ManualInputEdit::EnterPressed, this, [this] { InsertValue(); });
    connect(spdbtnInsert, &QToolButton::clicked, this, [this] {
        if (InsertValue()) {
            emit Inserted();
        }
    });
    connect(rbDecimal, &QRadioButton::clicked, this, [this] { SetMode(false); });
    connect(rbHexadecimal, &QRadioButton::clicked, this, [this] { SetMode(true); });
}

void ManualInputGroup::SetMode(bool hexadecimal) {
    edManualInput->SetHexadecimal(hexadecimal);
    edManualInput->setMaxLength(hexadecimal ? kHexLength : kDecimalLength);
    // The field is cleared on every switch because text valid in one base can be invalid or too
    // long in the other, for example "255" in hexadecimal.
    edManualInput->clear();
}

bool ManualInputGroup::InsertValue() {
    const ManualValue v = ParseManualInput(edManualInput->text(), rbHexadecimal->isChecked());
    // On a refusal the message is shown and the text stays so it can be corrected.
    if (!v.value) {
        prompter_.Notice("Error", v.error, common::MessageIcon::kError);
        return false;
    }
    // When addByte refuses, no message is shown here and the text stays in the field.
    if (!addByte_(*v.value)) {
        return false;
    }
    edManualInput->clear();
    return true;
}

}  // namespace editor

#include "moc_manual_input.cpp"
