// SPDX-License-Identifier: GPL-3.0-or-later
#include "companions/tester/key_event_text.h"

#include <QKeySequence>

namespace companions {

std::optional<uint8_t> TypedByte(const QKeyEvent& event) {
    const QString text = event.text();
    // Only a single character below 256 counts, so it fits uint8_t unchanged: "é" gives 0xE9.
    // Empty text (Shift, arrows) or a character above 255 falls through to the key switch.
    if (text.size() == 1 && text[0].unicode() < 256) {
        return static_cast<uint8_t>(text[0].unicode());
    }
    // Keys with no one-byte text can still type a control code. Return and keypad Enter both give
    // carriage return 13.
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Delete:
            return 127;
        default:
            return std::nullopt;
    }
}

QString ModifierText(Qt::KeyboardModifiers modifiers) {
    QStringList names;
    const std::pair<Qt::KeyboardModifier, const char*> all[] = {
        {Qt::ShiftModifier, "Shift"}, {Qt::ControlModifier, "Ctrl"},  {Qt::AltModifier, "Alt"},
        {Qt::MetaModifier, "Meta"},   {Qt::KeypadModifier, "Keypad"},
    };
    for (const auto& [flag, name] : all) {
        if (modifiers.testFlag(flag)) {
            names << name;
        }
    }
    // Flags join in the table's order, so Ctrl and Shift together read "Shift+Ctrl".
    return names.join('+');
}

QString KeyName(int key) {
    switch (key) {
        case Qt::Key_Shift:
            return "Shift";
        case Qt::Key_Control:
            return "Ctrl";
        case Qt::Key_Alt:
            return "Alt";
        case Qt::Key_Meta:
            return "Meta";
        case Qt::Key_CapsLock:
            return "CapsLock";
        case 0:
        case Qt::Key_unknown:
            return "?";
        default:
            // Other keys get Qt's portable names, such as "F1".
            return QKeySequence(key).toString(QKeySequence::PortableText);
    }
}

}  // namespace companions
