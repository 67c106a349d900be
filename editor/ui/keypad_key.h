// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QToolButton>

namespace editor {

// A key of the keypad: a tool button that paints its own face, in its own colours whatever
// the desktop's palette. An empty key is light grey with a grey number; a key that holds a
// macro on the level shown is amber, with its number and, below it, the macro's name or the
// start of what it types. The selected (checked) key is navy with white text; the key with
// the focus has a wider orange rim. A key can carry a "differs" mark (a red corner) that a
// comparison with another definition sets. A style sheet would give the same look but puts
// every key under the style sheet style, which costs a good part of the window's start.
class KeypadKey : public QToolButton {
public:
    static inline const QColor kFace{0xf4, 0xf4, 0xf4};
    static inline const QColor kMacroFace{0xff, 0xe0, 0x8a};
    static inline const QColor kCheckedFace{0x1c, 0x3f, 0x8c};
    static inline const QColor kEmptyText{0x5f, 0x5f, 0x5f};
    static inline const QColor kCheckedMacroText{0xff, 0xd7, 0x5e};
    static inline const QColor kDiffersMark{0xd0, 0x10, 0x10};

    explicit KeypadKey(QWidget* parent = nullptr);

    // What the key holds on the level shown: whether a macro, and its short text.
    void SetFace(bool holdsMacro, const QString& summary);
    bool HoldsMacro() const { return holdsMacro_; }
    const QString& Summary() const { return summary_; }

    void SetDiffers(bool differs);
    bool Differs() const { return differs_; }

    // Where the summary is drawn (empty when there is none), for the readability tests.
    QRect SummaryRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void Describe();

    bool holdsMacro_ = false;
    bool differs_ = false;
    QString summary_;
};

}  // namespace editor
