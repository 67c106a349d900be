// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

namespace editor {

// A key of the keypad: a tool button that paints its own face. Light grey with a dark grey
// rim and black text; the selected (checked) key navy with white text; the key with the focus
// has a wider orange rim. A style sheet would give the same look but puts every key under the
// style sheet style, which costs a good part of the window's start.
// A key whose dynamic property kDiffersProperty is true shows a red corner.
inline constexpr const char* kDiffersProperty = "differs";

class KeypadKey : public QToolButton {
public:
    explicit KeypadKey(QWidget* parent = nullptr) : QToolButton(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace editor
