// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QWidget>

class QGridLayout;
class QSlider;
class QVBoxLayout;
class QToolButton;

namespace editor {

// The on-screen PC keyboard: one button per key code of the key translation table (tag =
// key code), the five two-state modifier buttons, the delay button (tag 111) and its slider.
// Keys reached by typing on the PC keyboard are green. No button takes the focus, so typing
// keeps going to the macro grid.
class KeyboardPicker : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardPicker(QWidget* parent = nullptr);

    // The button of a key code (or 111 for the delay button); null when there is none.
    QToolButton* KeyButton(int tag) const { return keys_.value(tag, nullptr); }
    // Puts a widget (the manual input) under the delay controls, so the window stays narrow.
    void AddBelowDelay(QWidget* widget);

    QToolButton* sbtnLShift = nullptr;      // tag 42, bit 01h
    QToolButton* sbtnRShift = nullptr;      // tag 54, bit 02h
    QToolButton* sbtnLCtrl = nullptr;       // tag 29, bit 04h
    QToolButton* sbtnRCtrl = nullptr;       // tag 87, bit 08h
    QToolButton* spdbtnCapsLock = nullptr;  // tag 58, bit 20h
    QToolButton* btnDelay = nullptr;        // tag 111
    QSlider* tbDelayValue = nullptr;

signals:
    // A key or the delay button was clicked.
    void KeyClicked(int tag);
    // A modifier button was clicked; pressed tells its new state.
    void ModifierClicked(int bit, bool pressed);

private:
    QToolButton* AddKey(QGridLayout* grid, int tag, const QString& caption, int row, int column,
                        int width, int height = 1);
    QToolButton* AddModifier(QGridLayout* grid, int tag, int bit, const QString& caption, int row,
                             int column, int width);
    QWidget* BuildDelayControls();

    QMap<int, QToolButton*> keys_;
    QVBoxLayout* rightColumn_ = nullptr;
};

}  // namespace editor
