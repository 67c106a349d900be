// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>
#include <QString>
#include <optional>

namespace companions {

// The byte a key event types, as a keypad in keyboard mode means it: the event's character
// when it is one byte, else Enter, Tab, Backspace, Escape and Delete as their control codes.
// Nothing for keys that type nothing (Shift, F1, arrows).
std::optional<uint8_t> TypedByte(const QKeyEvent& event);
// "Shift+Ctrl", or "" without modifiers.
QString ModifierText(Qt::KeyboardModifiers modifiers);
// The key's name: "A", "Return", "F1", "Shift".
QString KeyName(int key);

}  // namespace companions
