// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui/keyboard_picker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/model/insert_state.h"
#include "editor/model/key_translation.h"
#include "editor/model/macro_entry.h"
#include "editor/ui/typed_key_codes.h"

namespace editor {

namespace {

// The layout grid runs in quarter key widths, so keys of 1.5 or 2.25 widths line up.
constexpr int kUnit = 4;
// Minimum pixel width of each grid column; a standard key spans kUnit columns, so it is at least 4
// x 7 = 28 pixels plus the grid spacing.
constexpr int kColumnWidth = 7;
constexpr int kKeyHeight = 30;
// The keypad starts at column 62. The main block's widest row ends at 13 x 4 + 8 = 60 (after BS),
// so two empty columns separate the two blocks.
constexpr int kKeypadColumn = 62;
// The slider position the window starts with; the tooltip shows each step as 4 ms, so 50 steps
// read "200ms".
constexpr int kInitialDelaySteps = 50;

// Green keys get their colour through the palette, not a style sheet (which makes every
// widget under it slower to build and draw); the style draws them as any other key.
const QPalette& TypedKeyPalette() {
    // Built once, on the first call, and shared by every green key; later calls return the same
    // palette.
    static const QPalette palette = [] {
        const QColor green(0xa8, 0xe6, 0xa0);
        QPalette p;
        for (QPalette::ColorRole role : {QPalette::Button, QPalette::Window}) {
            p.setColor(role, green);
        }
        for (QPalette::ColorRole role :
             {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
            p.setColor(role, Qt::black);
        }
        return p;
    }();
    return palette;
}

// A key placed by hand: tag is its key code, row and column its top-left grid cell, width in
// quarter-key columns, height in grid rows.
struct KeyPlace {
    int tag;
    const char* caption;
    int row;
    int column;
    int width;
    int height;
};

// Character keys of the main block: the caption shows what the key types with and without
// Shift, letters once.
struct CharRow {
    // The grid row, the first column of the row's first key, and the key code of that first key;
    // the following keys take the next codes.
    int row;
    int column;
    const char* keys;  // pairs: unshifted, shifted
    int firstTag;
};

// Keys that are not character pairs. The keypad "+" and "Entr" have height 2 and so span two grid
// rows.
constexpr KeyPlace kNamedKeys[] = {
    {1, "Esc", 0, 0, kUnit, 1},
    {41, "~\n`", 1, 0, kUnit, 1},
    {14, "BS", 1, 13 * kUnit, 2 * kUnit, 1},
    {15, "Tab", 2, 0, 6, 1},
    {43, "|\n\\", 2, 54, 6, 1},
    {28, "Enter", 3, 51, 9, 1},
    {57, "Space", 5, 14, 30, 1},
    {100, "Del", 0, kKeypadColumn, kUnit, 1},
    {88, "/", 1, kKeypadColumn + 4, kUnit, 1},
    {55, "*", 1, kKeypadColumn + 8, kUnit, 1},
    {74, "-", 1, kKeypadColumn + 12, kUnit, 1},
    {71, "7", 2, kKeypadColumn, kUnit, 1},
    {72, "8", 2, kKeypadColumn + 4, kUnit, 1},
    {73, "9", 2, kKeypadColumn + 8, kUnit, 1},
    {78, "+", 2, kKeypadColumn + 12, kUnit, 2},
    {75, "4", 3, kKeypadColumn, kUnit, 1},
    {76, "5", 3, kKeypadColumn + 4, kUnit, 1},
    {77, "6", 3, kKeypadColumn + 8, kUnit, 1},
    {79, "1", 4, kKeypadColumn, kUnit, 1},
    {80, "2", 4, kKeypadColumn + 4, kUnit, 1},
    {81, "3", 4, kKeypadColumn + 8, kUnit, 1},
    {86, "Entr", 4, kKeypadColumn + 12, kUnit, 2},
    {82, "0", 5, kKeypadColumn, 2 * kUnit, 1},
    {83, ".", 5, kKeypadColumn + 8, kUnit, 1},
};

// Each pair makes one key, and the tags count up from firstTag. For example, row 1 has 12 pairs
// with tags 2 to 13 in columns 4 to 51. Row 3 has 11 pairs with tags 30 to 40, so Caps at columns
// 0 to 6 ends where "a" starts at column 7.
constexpr CharRow kCharRows[] = {
    {1, kUnit, "1!2@3#4$5%6^7&8*9(0)-_=+", 2},
    {2, 6, "qQwWeErRtTyYuUiIoOpP[{]}", 16},
    {3, 7, "aAsSdDfFgGhHjJkKlL;:'\"", 30},
    {4, 9, "zZxXcCvVbBnNmM,<.>/?", 44},
};

// For a letter only the shifted form is shown. Any other key shows the shifted character above the
// plain one; for example '1' and '!' give "!\n1".
QString CharCaption(QChar plain, QChar shifted) {
    if (plain.isLetter()) {
        return QString(shifted);
    }
    return QString(shifted) + "\n" + QString(plain);
}

}  // namespace

KeyboardPicker::KeyboardPicker(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addWidget(new QLabel("Click on any key below or type on PC keyboard (green keys only)"));

    auto* row = new QHBoxLayout();
    auto* grid = new QGridLayout();
    grid->setSpacing(1);
    // Every column up to 62 + 16 = 78 gets a minimum width. Columns that no key starts in then
    // keep their width, and keys spanning different column counts line up.
    for (int c = 0; c < kKeypadColumn + 4 * kUnit; ++c) {
        grid->setColumnMinimumWidth(c, kColumnWidth);
    }
    for (const CharRow& r : kCharRows) {
        const QString keys = QString::fromUtf8(r.keys);
        // The i + 1 bound skips a trailing unpaired character. As an example, 'w' is at i = 2 in
        // row 2, so it gets tag 16 + 1 = 17 and column 6 + 4 = 10.
        for (int i = 0; i + 1 < keys.size(); i += 2) {
            AddKey(grid, r.firstTag + i / 2, CharCaption(keys[i], keys[i + 1]), r.row,
                   r.column + (i / 2) * kUnit, kUnit);
        }
    }
    for (const KeyPlace& k : kNamedKeys) {
        AddKey(grid, k.tag, k.caption, k.row, k.column, k.width, k.height);
    }
    // These tooltips must follow the named-key loop, which is what puts tags 14 and 100 into
    // keys_.
    keys_[14]->setToolTip("Click to add BS character, use keyboard to erase");
    keys_[100]->setToolTip("Click to add DEL character, use keyboard to erase");

    // Modifiers are kept out of keys_, so KeyButton never returns them; their key code is stored
    // only as the "tag" property.
    spdbtnCapsLock = AddModifier(grid, 58, kModCapsLockButton, "Caps", 3, 0, 7);
    sbtnLShift = AddModifier(grid, 42, kModLShiftButton, "Shift", 4, 0, 9);
    sbtnRShift = AddModifier(grid, 54, kModRShiftButton, "Shift", 4, 49, 11);
    sbtnLCtrl = AddModifier(grid, 29, kModLCtrlButton, "Ctrl", 5, 0, 6);
    sbtnRCtrl = AddModifier(grid, 87, kModRCtrlButton, "Ctrl", 5, 54, 6);
    for (QToolButton* ctrl : {sbtnLCtrl, sbtnRCtrl}) {
        ctrl->setToolTip("Use Ctrl+Key to enter ASCII control codes");
    }

    row->addLayout(grid);
    row->addSpacing(8);
    rightColumn_ = new QVBoxLayout();
    rightColumn_->addWidget(BuildDelayControls());
    // The stretch sits under the delay controls, so widgets that AddBelowDelay appends after it
    // are pushed to the bottom of the column.
    rightColumn_->addStretch();
    row->addLayout(rightColumn_);
    // The trailing stretch takes any extra width, so the key grid and the right column keep their
    // sizes.
    row->addStretch();
    outer->addLayout(row);
}

void KeyboardPicker::AddBelowDelay(QWidget* widget) {
    // Reparenting to the picker ties the widget's lifetime to it before the layout takes it.
    widget->setParent(this);
    rightColumn_->addWidget(widget, 0, Qt::AlignRight | Qt::AlignBottom);
}

QToolButton* KeyboardPicker::AddKey(QGridLayout* grid, int tag, const QString& caption, int row,
                                    int column, int width, int height) {
    auto* button = new QToolButton(this);
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    // Ignored size policy lets the grid's column minimums, not the caption's text width, decide
    // the key's size.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A key two rows high gets 30 x 2 + 1 = 61 pixels: two keys plus the 1-pixel grid spacing
    // between them.
    button->setMinimumHeight(kKeyHeight * height + (height - 1));
    QFont f = button->font();
    f.setPointSizeF(f.pointSizeF() * 0.8);
    button->setFont(f);
    // The keys the PC keyboard reaches while the grid has the focus are green.
    bool typed = false;
    // Tries each character code from 0 to 127 and stops at the first one that KeyCodeForTypedChar
    // maps to this tag.
    for (int c = 0; c < 128 && !typed; ++c) {
        typed = KeyCodeForTypedChar(c) == tag;
    }
    if (typed) {
        button->setPalette(TypedKeyPalette());
    }
    grid->addWidget(button, row, column, height, width);
    keys_[tag] = button;
    // The lambda captures the tag, so each button reports its own key code through the one shared
    // signal.
    connect(button, &QToolButton::clicked, this, [this, tag] { emit KeyClicked(tag); });
    return button;
}

QToolButton* KeyboardPicker::AddModifier(QGridLayout* grid, int tag, int bit,
                                         const QString& caption, int row, int column, int width) {
    auto* button = new QToolButton(this);
    button->setText(caption);
    // Checkable, so a click toggles the button and clicked carries the new state that
    // ModifierClicked passes on.
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    button->setMinimumHeight(kKeyHeight);
    button->setProperty("tag", tag);
    grid->addWidget(button, row, column, 1, width);
    connect(button, &QToolButton::clicked, this,
            [this, bit](bool pressed) { emit ModifierClicked(bit, pressed); });
    return button;
}

QWidget* KeyboardPicker::BuildDelayControls() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    btnDelay = new QToolButton(box);
    btnDelay->setText("Delay");
    btnDelay->setToolTip("3 byte Delay command");
    btnDelay->setFocusPolicy(Qt::NoFocus);
    btnDelay->setMinimumSize(60, kKeyHeight);
    // Registered under kDelayKeyTag, so KeyButton finds the delay button like a key and its click
    // arrives as KeyClicked.
    keys_[kDelayKeyTag] = btnDelay;
    connect(btnDelay, &QToolButton::clicked, this, [this] { emit KeyClicked(kDelayKeyTag); });

    tbDelayValue = new QSlider(Qt::Horizontal, box);
    tbDelayValue->setRange(kMinDelaySteps, kMaxDelaySteps);
    tbDelayValue->setValue(kInitialDelaySteps);
    // A tick every 16 steps, which is 64 ms.
    tbDelayValue->setTickInterval(16);
    tbDelayValue->setTickPosition(QSlider::TicksBelow);
    tbDelayValue->setFocusPolicy(Qt::NoFocus);
    tbDelayValue->setMinimumWidth(120);
    // setValue ran before the connection below, so the first tooltip is set here by hand.
    tbDelayValue->setToolTip(QString::number(kInitialDelaySteps * 4) + "ms");
    connect(tbDelayValue, &QSlider::valueChanged, this, [this](int position) {
        // Each step is 4 ms; for example, position 10 shows "40ms".
        tbDelayValue->setToolTip(QString::number(position * 4) + "ms");
    });

    auto* ends = new QHBoxLayout();
    ends->addWidget(new QLabel("4ms"));
    ends->addStretch();
    ends->addWidget(new QLabel("500ms"));
    layout->addWidget(btnDelay, 0, Qt::AlignHCenter);
    layout->addWidget(tbDelayValue);
    layout->addLayout(ends);
    return box;
}

}  // namespace editor

#include "moc_keyboard_picker.cpp"
